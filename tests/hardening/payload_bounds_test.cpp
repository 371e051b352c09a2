// The answer's payload sits in a block of exactly its size before an
// unreadable page: whatever size the transport truthfully reports, the walk
// reads whole 330-byte slots only. (A size larger than the real payload is
// the transport's lie, not the plug-in's to guard.)
#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "exception_log_record_layout.h"
#include "exception_report_layout.h"
#include "exceptionlog.h"
#include "fake_platform.h"
#include "guarded_block.h"
#include "stdout_capture.h"

namespace exlog::test {
namespace {

constexpr std::size_t slot = log_record::size;

// A payload of every byte 0xFF, each slot's in-use byte 1, a partial slot's
// included: the last whole slot renders its largest values, and a walk into
// the partial one would print a banner too many or fault.
void fill_in_use(GuardedBlock &payload)
{
    std::memset(payload.data(), 0xFF, payload.size());
    for (std::size_t at = log_record::in_use.offset; at < payload.size(); at += slot)
        payload.data()[at] = log_record::in_use_mark;
}

std::size_t banners(const std::string &out)
{
    std::size_t count = 0;
    for (std::size_t at = out.find("*** Log# "); at != std::string::npos; at = out.find("*** Log# ", at + 1))
        ++count;
    return count;
}

std::string show_with(const GuardedBlock &payload)
{
    reset_fake();
    fake().payload = payload.data();
    fake().payload_size = static_cast<std::uint32_t>(payload.size());
    return capture_stdout([] { EXPECT_EQ(exceptionlog_cli(), 0); });
}

void expect_whole_slots_shown(const GuardedBlock &payload, const std::string &out)
{
    const std::size_t records = payload.size() / slot;
    EXPECT_EQ(banners(out), records);
    if (records > 0) {
        EXPECT_NE(out.find("\n*** Log# " + std::to_string(records - 1) + " ***\n"), std::string::npos);
    }
    EXPECT_EQ(fake().calls.back(), "mts_unbind(5, 0)");
}

TEST(PayloadBounds, EverySizeUpToFourSlotsReadsOnlyWholeSlots)
{
    for (std::size_t size = 0; size <= 4 * slot; ++size) {
        SCOPED_TRACE("payload of " + std::to_string(size) + " bytes");
        GuardedBlock payload(size);
        fill_in_use(payload);
        expect_whole_slots_shown(payload, show_with(payload));
        if (testing::Test::HasFailure())
            return;
    }
}

class LargePayload : public testing::TestWithParam<std::size_t> {};

TEST_P(LargePayload, ReadsOnlyWholeSlots)
{
    GuardedBlock payload(GetParam());
    fill_in_use(payload);
    expect_whole_slots_shown(payload, show_with(payload));
}

INSTANTIATE_TEST_SUITE_P(Sizes, LargePayload,
                         testing::Values(std::size_t{65535}, std::size_t{65536}, 1000 * slot + slot - 1,
                                         std::size_t{1} << 20));

TEST(PayloadBounds, EveryInUseValueButOneSkipsTheSlot)
{
    GuardedBlock payload(slot);
    for (unsigned value = 0; value <= 0xFF; ++value) {
        std::memset(payload.data(), 0xFF, payload.size());
        payload.data()[log_record::in_use.offset] = static_cast<unsigned char>(value);
        const std::string out = show_with(payload);
        EXPECT_EQ(banners(out), value == log_record::in_use_mark ? 1U : 0U) << "in-use byte " << value;
    }
}

// The renderers read their record's bytes and nothing after them.
TEST(PayloadBounds, RenderersReadNothingPastTheirRecord)
{
    for (unsigned char fill : {0x00, 0xFF}) {
        GuardedBlock record(log_record::read_size);
        std::memset(record.data(), fill, record.size());
        capture_stdout([&] { display_one_exception_log(record.data()); });
        GuardedBlock report(report::size);
        std::memset(report.data(), fill, report.size());
        capture_stdout([&] { display_one_exception_report(report.data()); });
    }
}

} // namespace
} // namespace exlog::test
