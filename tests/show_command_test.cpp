// The show command against the platform double: the arguments of every
// transport call, each failure with its message, releases and result, and
// the walk over the slots of the answer.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "exceptionlog.h"
#include "fake_platform.h"
#include "record/record_encoder.h"
#include "stdout_capture.h"

namespace {

using exlog::codec::LogRecordBytes;
using exlog::test::capture_stdout;
using exlog::test::fake;
using testing::ElementsAre;
using testing::ElementsAreArray;

constexpr std::size_t record_size = 330;
static_assert(std::tuple_size_v<LogRecordBytes> == record_size);

constexpr std::int32_t handle = 9;

// The exported entry points: exceptionlog_cli must behave exactly as
// exceptionlog_display.
struct EntryPoint {
    const char *name;
    std::int32_t (*call)();
};
const EntryPoint entry_points[] = {{"display", exceptionlog_display}, {"cli", exceptionlog_cli}};

// Rows print as their names in test listings and failures.
template <class Row>
    requires requires(const Row &row) { row.name; }
std::ostream &operator<<(std::ostream &os, const Row &row)
{
    return os << row.name;
}

struct Outcome {
    std::int32_t result = -100;
    std::string out;
};

Outcome run(std::int32_t (*entry)() = exceptionlog_display)
{
    Outcome r;
    r.out = capture_stdout([&] { r.result = entry(); });
    return r;
}

// Bytes of 32-bit words as the processor lays them out.
template <std::size_t N> std::vector<unsigned char> host_order_bytes(const std::array<std::uint32_t, N> &words)
{
    std::vector<unsigned char> bytes(sizeof words);
    std::memcpy(bytes.data(), words.data(), sizeof words);
    return bytes;
}

std::vector<std::string> complete_run_calls(std::int32_t qh)
{
    const std::string h = std::to_string(qh);
    return {"mts_bind(2, -1, Exp logger CLI)",
            "mts_send(" + h + ", 7008, 0, 0, 0, 0, 0)",
            "mts_recv(" + h + ")",
            "mts_opc_get(msg)",
            "mts_payload_get(msg)",
            "mts_payload_size(msg)",
            "mts_drop(" + h + ", msg)",
            "mts_unbind(" + h + ", 0)"};
}

// A record whose every line differs from slot to slot, so that a record
// printed from the wrong offset or in the wrong order shows.
LogRecordBytes slot_record(unsigned slot, std::uint8_t in_use)
{
    exlog::codec::LogRecordFields f;
    f.syserr_code = 0x80000000U + slot;
    f.dev_id = static_cast<std::uint16_t>(0x0100 + slot);
    f.errtype = static_cast<std::uint8_t>(slot % 5);
    f.dev_err_code = 0x00010200U + slot;
    f.phy_port_layer = 3;
    exlog::codec::add_log_record_port(f.port_bit_map, 8 + slot);
    exlog::codec::add_log_record_port(f.port_bit_map, 40);
    f.dsap = -1000 - static_cast<std::int32_t>(slot);
    f.uuid = 0x11223300 + static_cast<std::int32_t>(slot);
    f.description = "fault in slot " + std::to_string(slot) + "\n";
    f.jiffies = 0xA0B0C000U + slot;
    f.in_use = in_use;
    f.time_sec = 1700000000 + static_cast<std::int32_t>(slot) * 3601;
    f.time_usec = static_cast<std::int32_t>(slot) * 1000 + 7;
    f.dev_inst = static_cast<std::uint8_t>(slot);
    return exlog::codec::encode(f);
}

std::string rendered(const LogRecordBytes &record)
{
    return capture_stdout([&] { display_one_exception_log(record.data()); });
}

// Records back to back from `offset` bytes into heap storage, which is
// aligned more strictly than 4: offsets 1 to 3 put the payload itself at an
// unaligned address.
class Payload {
public:
    Payload(const std::vector<LogRecordBytes> &records, std::size_t offset)
        : storage_(offset + records.size() * record_size + 8, 0), offset_(offset)
    {
        for (std::size_t i = 0; i < records.size(); ++i)
            std::memcpy(data() + i * record_size, records[i].data(), record_size);
    }
    unsigned char *data() { return storage_.data() + offset_; }

private:
    std::vector<unsigned char> storage_;
    std::size_t offset_;
};

// What the walk must print for these records: every record whose in-use byte
// is 1, in slot order, under banners numbered from 0.
std::string expected_walk(const std::vector<LogRecordBytes> &records, std::size_t whole_records)
{
    std::string out;
    int log_number = 0;
    for (std::size_t i = 0; i < whole_records; ++i) {
        if (records[i][160] != 1)
            continue;
        out += "\n*** Log# " + std::to_string(log_number++) + " ***\n";
        out += rendered(records[i]);
    }
    return out;
}

class ShowCommandTest : public testing::Test {
protected:
    void SetUp() override
    {
        exlog::test::reset_fake();
        fake().bind_result = handle;
    }
};

// --- the arguments of each transport call ------------------------------------

class TransportArgumentsTest : public ShowCommandTest, public testing::WithParamInterface<EntryPoint> {};

TEST_P(TransportArgumentsTest, CompleteRunPassesTheBuiltInValuesAndReleasesWhatItGot)
{
    const std::vector<LogRecordBytes> records{slot_record(0, 1)};
    Payload payload(records, 0);
    fake().payload = payload.data();
    fake().payload_size = record_size;

    const Outcome r = run(GetParam().call);

    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.out, expected_walk(records, 1));
    EXPECT_EQ(fake().calls, complete_run_calls(handle));
    EXPECT_EQ(fake().bind_descriptor,
              host_order_bytes(std::array<std::uint32_t, 6>{1, 0, 0x400, 0, 0, 0xF}));
    EXPECT_THAT(fake().send_address, ElementsAre(0xFE, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0xC4));
    EXPECT_EQ(fake().receive_options,
              host_order_bytes(std::array<std::uint32_t, 10>{1, 0, 3, 0, 0, 0, 0, 0, 0, 0}));
    ASSERT_NE(fake().received_msg, nullptr);
    EXPECT_THAT(fake().dropped_msgs, ElementsAre(fake().received_msg));
    EXPECT_EQ(fake().errno_calls, 0U);
}

INSTANTIATE_TEST_SUITE_P(EntryPoints, TransportArgumentsTest, testing::ValuesIn(entry_points),
                         [](const auto &info) { return std::string(info.param.name); });

// Each call builds its descriptor and receive options afresh: what the
// transport writes into them during one call does not reach the next.
TEST_F(ShowCommandTest, SecondCallPassesTheSameBytesAfterTheTransportWroteIntoTheBuffers)
{
    fake().transport_writes_buffers = true;
    fake().answer_opcode = 42; // no walk needed
    run();
    const std::vector<unsigned char> descriptor = fake().bind_descriptor;
    const std::vector<unsigned char> options = fake().receive_options;

    run();

    EXPECT_EQ(fake().bind_descriptor, descriptor);
    EXPECT_EQ(fake().receive_options, options);
    EXPECT_EQ(fake().bind_descriptor,
              host_order_bytes(std::array<std::uint32_t, 6>{1, 0, 0x400, 0, 0, 0xF}));
    EXPECT_EQ(fake().receive_options,
              host_order_bytes(std::array<std::uint32_t, 10>{1, 0, 3, 0, 0, 0, 0, 0, 0, 0}));
}

// Only -1 means failure: any other handle is a bound queue, and any other
// result of send and receive is success.
struct ResultRow {
    const char *name;
    std::int32_t bind_result;
    std::int32_t send_result;
    std::int32_t recv_result;
};

class NonFailureResultTest : public ShowCommandTest, public testing::WithParamInterface<ResultRow> {};

TEST_P(NonFailureResultTest, RunsTheWholeExchangeOnThatHandle)
{
    const ResultRow &row = GetParam();
    fake().bind_result = row.bind_result;
    fake().send_result = row.send_result;
    fake().recv_result = row.recv_result;
    const std::vector<LogRecordBytes> records{slot_record(0, 1)};
    Payload payload(records, 0);
    fake().payload = payload.data();
    fake().payload_size = record_size;

    const Outcome r = run();

    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.out, expected_walk(records, 1));
    EXPECT_EQ(fake().calls, complete_run_calls(row.bind_result));
}

const ResultRow non_failure_rows[] = {
    {"handle_0", 0, 0, 0},
    {"negative_handle_and_results", -2, -2, -5},
    {"positive_results", 0x7FFFFFFF, 1, 28},
};

INSTANTIATE_TEST_SUITE_P(Results, NonFailureResultTest, testing::ValuesIn(non_failure_rows),
                         [](const auto &info) { return std::string(info.param.name); });

// --- the failure table ----------------------------------------------------

struct FailureRow {
    const char *name;
    std::int32_t bind_result;
    std::int32_t send_result;
    std::int32_t recv_result;
    std::vector<std::int32_t> errnos;
    std::int32_t opcode;
    bool null_payload;
    std::string message;
    std::vector<std::string> calls;
};

const FailureRow failure_rows[] = {
    {"bind_fails", -1, 0, 0, {7}, 7008, false,
     "Failed to get mts queue handle for Exp logger CLI: 7\n",
     {"mts_bind(2, -1, Exp logger CLI)", "mts_errno_get(-1)"}},
    {"send_fails", handle, -1, 0, {11}, 7008, false,
     "Failed to send request to Exp logger: 11\n",
     {"mts_bind(2, -1, Exp logger CLI)", "mts_send(9, 7008, 0, 0, 0, 0, 0)", "mts_errno_get(9)",
      "mts_unbind(9, 0)"}},
    {"receive_times_out", handle, 0, -1, {62, 5}, 7008, false,
     "Timed out waiting for response from Exp logger",
     {"mts_bind(2, -1, Exp logger CLI)", "mts_send(9, 7008, 0, 0, 0, 0, 0)", "mts_recv(9)",
      "mts_errno_get(9)", "mts_unbind(9, 0)"}},
    // The number printed is the second reading of the error number.
    {"receive_fails", handle, 0, -1, {5, 9}, 7008, false,
     "Error receiving response from Exp logger: 9\n",
     {"mts_bind(2, -1, Exp logger CLI)", "mts_send(9, 7008, 0, 0, 0, 0, 0)", "mts_recv(9)",
      "mts_errno_get(9)", "mts_errno_get(9)", "mts_unbind(9, 0)"}},
    {"other_opcode", handle, 0, 0, {0}, 42, false,
     "Received invalid opcode (OPC_42(42)) waiting for responsefrom Exp logger",
     {"mts_bind(2, -1, Exp logger CLI)", "mts_send(9, 7008, 0, 0, 0, 0, 0)", "mts_recv(9)",
      "mts_opc_get(msg)", "mts_opc_name_get(42)", "mts_drop(9, msg)", "mts_unbind(9, 0)"}},
    {"negative_opcode", handle, 0, 0, {0}, -7008, false,
     "Received invalid opcode (OPC_-7008(-7008)) waiting for responsefrom Exp logger",
     {"mts_bind(2, -1, Exp logger CLI)", "mts_send(9, 7008, 0, 0, 0, 0, 0)", "mts_recv(9)",
      "mts_opc_get(msg)", "mts_opc_name_get(-7008)", "mts_drop(9, msg)", "mts_unbind(9, 0)"}},
    {"null_payload", handle, 0, 0, {0}, 7008, true,
     "Exp logger passed back NULL pointer\n",
     {"mts_bind(2, -1, Exp logger CLI)", "mts_send(9, 7008, 0, 0, 0, 0, 0)", "mts_recv(9)",
      "mts_opc_get(msg)", "mts_payload_get(msg)", "mts_drop(9, msg)", "mts_unbind(9, 0)"}},
};

class FailureTest : public ShowCommandTest,
                    public testing::WithParamInterface<std::tuple<FailureRow, EntryPoint>> {};

// One message, nothing else printed (the payload holds an in-use record that
// must not show), what is held released in order, and 1.
TEST_P(FailureTest, PrintsOneMessageReleasesWhatIsHeldAndReturnsOne)
{
    const auto &[row, entry] = GetParam();
    const std::vector<LogRecordBytes> records{slot_record(0, 1)};
    Payload payload(records, 0);
    fake().bind_result = row.bind_result;
    fake().send_result = row.send_result;
    fake().recv_result = row.recv_result;
    fake().errnos = row.errnos;
    fake().answer_opcode = row.opcode;
    fake().payload = row.null_payload ? nullptr : payload.data();
    fake().payload_size = record_size;

    const Outcome r = run(entry.call);

    EXPECT_EQ(r.out, row.message);
    EXPECT_EQ(fake().calls, row.calls);
    EXPECT_EQ(r.result, 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, FailureTest,
                         testing::Combine(testing::ValuesIn(failure_rows), testing::ValuesIn(entry_points)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

// --- the walk over the slots ----------------------------------------------

struct SlotRow {
    const char *name;
    std::vector<std::uint8_t> in_use; // in-use byte of each slot
};

class SlotWalkTest : public ShowCommandTest,
                     public testing::WithParamInterface<std::tuple<SlotRow, std::size_t>> {};

// Banners numbered without gaps over the in-use slots, each followed by
// exactly its record's lines, wherever the payload and its records start.
TEST_P(SlotWalkTest, PrintsTheInUseRecordsInSlotOrder)
{
    const auto &[row, offset] = GetParam();
    std::vector<LogRecordBytes> records;
    for (std::size_t slot = 0; slot < row.in_use.size(); ++slot)
        records.push_back(slot_record(static_cast<unsigned>(slot), row.in_use[slot]));
    Payload payload(records, offset);
    fake().payload = payload.data();
    fake().payload_size = static_cast<std::uint32_t>(records.size() * record_size);

    const Outcome r = run();

    EXPECT_EQ(r.out, expected_walk(records, records.size()));
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(fake().calls, complete_run_calls(handle));
}

const SlotRow slot_rows[] = {
    {"slots_0_3_7_of_8", {1, 0, 0, 1, 0, 0, 0, 1}},
    {"only_exactly_1_is_in_use", {0, 1, 2, 255, 1, 0x81}},
    {"none_in_use", {0, 2, 255}},
    {"all_in_use", {1, 1, 1, 1}},
};

INSTANTIATE_TEST_SUITE_P(Slots, SlotWalkTest,
                         testing::Combine(testing::ValuesIn(slot_rows), testing::Values(0, 1, 2, 3)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name) + "_at_offset_" +
                                    std::to_string(std::get<1>(info.param));
                         });

TEST_F(ShowCommandTest, SlotsZeroThreeAndSevenOfEightAreLogsZeroOneAndTwo)
{
    std::vector<LogRecordBytes> records;
    for (unsigned slot = 0; slot < 8; ++slot)
        records.push_back(slot_record(slot, slot == 0 || slot == 3 || slot == 7 ? 1 : 0));
    Payload payload(records, 1);
    fake().payload = payload.data();
    fake().payload_size = 8 * record_size;

    const std::string out = run().out;

    const std::string expected = "\n*** Log# 0 ***\n" + rendered(records[0]) + "\n*** Log# 1 ***\n" +
                                 rendered(records[3]) + "\n*** Log# 2 ***\n" + rendered(records[7]);
    EXPECT_EQ(out, expected);
    EXPECT_THAT(rendered(records[3]), testing::StartsWith("Device Id         : 259\n"));
}

// The record count is the payload size divided by 330, rounded down: the
// storage always holds four whole in-use records, the size says how much of
// it is the payload.
struct SizeRow {
    const char *name;
    std::uint32_t payload_size;
    std::size_t whole_records;
};

class PayloadSizeTest : public ShowCommandTest, public testing::WithParamInterface<SizeRow> {};

TEST_P(PayloadSizeTest, WalksOnlyTheWholeRecords)
{
    const SizeRow &row = GetParam();
    std::vector<LogRecordBytes> records;
    for (unsigned slot = 0; slot < 4; ++slot)
        records.push_back(slot_record(slot, 1));
    Payload payload(records, 1);
    fake().payload = payload.data();
    fake().payload_size = row.payload_size;

    const Outcome r = run();

    EXPECT_EQ(r.out, expected_walk(records, row.whole_records));
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(fake().calls, complete_run_calls(handle));
}

const SizeRow size_rows[] = {
    {"empty", 0, 0},
    {"one_byte", 1, 0},
    {"one_byte_short_of_a_record", 329, 0},
    {"one_record", 330, 1},
    {"one_byte_short_of_two", 659, 1},
    {"three_records_and_100_bytes", 3 * 330 + 100, 3},
    {"four_records", 4 * 330, 4},
};

INSTANTIATE_TEST_SUITE_P(Sizes, PayloadSizeTest, testing::ValuesIn(size_rows),
                         [](const auto &info) { return std::string(info.param.name); });

// Two pages, the second inaccessible: the payload's last whole record ends
// where the readable memory ends, so reading any of the 100 bytes after it
// stops the test with a fault.
class GuardedPages {
public:
    GuardedPages() : page_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE)))
    {
        void *p = mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            return;
        base_ = static_cast<unsigned char *>(p);
        if (mprotect(base_ + page_, page_, PROT_NONE) != 0) {
            munmap(base_, 2 * page_);
            base_ = nullptr;
        }
    }
    ~GuardedPages()
    {
        if (base_ != nullptr)
            munmap(base_, 2 * page_);
    }
    GuardedPages(const GuardedPages &) = delete;
    GuardedPages &operator=(const GuardedPages &) = delete;

    bool ok() const { return base_ != nullptr; }
    unsigned char *readable_end() const { return base_ + page_; }

private:
    std::size_t page_;
    unsigned char *base_ = nullptr;
};

using ShowCommandDeathTest = ShowCommandTest;

TEST_F(ShowCommandDeathTest, NeverReadsTheBytesAfterTheLastWholeRecord)
{
    GuardedPages pages;
    ASSERT_TRUE(pages.ok());
    std::vector<LogRecordBytes> records;
    for (unsigned slot = 0; slot < 3; ++slot)
        records.push_back(slot_record(slot, 1));
    unsigned char *payload = pages.readable_end() - 3 * record_size;
    for (std::size_t i = 0; i < records.size(); ++i)
        std::memcpy(payload + i * record_size, records[i].data(), record_size);
    fake().payload = payload;
    fake().payload_size = 3 * record_size + 100;

    // A read past the records kills a child process, not the suite.
    ASSERT_EXIT((run(), std::exit(0)), testing::ExitedWithCode(0), "")
        << "the walk read past the last whole record";
    const Outcome r = run();

    EXPECT_EQ(r.out, expected_walk(records, 3));
    EXPECT_EQ(r.result, 0);
}

} // namespace
