// What the stored-entry callback can be held to, with the stamp and the
// entry each in a block of exactly its size before an unreadable page: it
// reads the stamp, reads an entry of a type it shows only up to that
// layout's read size, and never touches an entry of a type it does not show.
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

struct EntryRow {
    const char *name;
    std::int32_t data_type;
    std::size_t entry_size;
    std::int32_t result;
    const char *ends_with; // the last line of the output
};

void PrintTo(const EntryRow &row, std::ostream *os)
{
    *os << row.name;
}

const EntryRow entry_rows[] = {
    {"LogRecord", 1027, log_record::read_size, 0, "jiffies) \n "},
    {"Report", 1028, report::size, 0, " usec\n"},
    {"Zero", 0, 0, -22, "Unknown data type: 0\n"},
    {"MinusOne", -1, 0, -22, "Unknown data type: -1\n"},
    {"NextToReport", 1029, 0, -22, "Unknown data type: 1029\n"},
    {"LogRecordPlus65536", 1027 + 65536, 0, -22, "Unknown data type: 66563\n"},
    {"ReportPlusTopBit", static_cast<std::int32_t>(1028U | 0x80000000U), 0, -22,
     "Unknown data type: -2147482620\n"},
};

class StoredEntryBounds : public testing::TestWithParam<EntryRow> {
protected:
    void SetUp() override { reset_fake(); }
};

TEST_P(StoredEntryBounds, ReadsTheStampAndOnlyWhatTheTypeLaysOut)
{
    const EntryRow &row = GetParam();
    GuardedBlock stamp(sizeof(entry_stamp_t));
    const entry_stamp_t value{-1, -1};
    std::memcpy(stamp.data(), &value, sizeof value);
    GuardedBlock entry(row.entry_size);
    std::memset(entry.data(), 0xFF, entry.size());

    std::int32_t result = 0;
    const std::string out = capture_stdout([&] {
        result = exceptionlog_display_func(row.data_type, reinterpret_cast<const entry_stamp_t *>(stamp.data()),
                                           entry.data());
    });
    EXPECT_EQ(result, row.result);
    EXPECT_EQ(out.rfind("\nException Log Record :  Wed Dec 31 23:59:59 1969 (    -1 us) \n\n", 0), 0U) << out;
    const std::string tail = row.ends_with;
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
}

INSTANTIATE_TEST_SUITE_P(DataTypes, StoredEntryBounds, testing::ValuesIn(entry_rows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(StoredEntryBounds, NullStampIsNeverReadThrough)
{
    reset_fake();
    GuardedBlock entry(log_record::read_size);
    std::memset(entry.data(), 0, entry.size());
    std::int32_t result = 0;
    capture_stdout([&] { result = exceptionlog_display_func(1027, nullptr, entry.data()); });
    EXPECT_EQ(result, -22);
}

} // namespace
} // namespace exlog::test
