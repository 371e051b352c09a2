// Every exported function, on every path, makes no heap call once the
// process has written to standard output and loaded its time zone: the
// calls are counted while the function runs and must be zero.
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "exception_log_record_layout.h"
#include "exceptionlog.h"
#include "heap_calls.h"
#include "record/record_encoder.h"
#include "scripted_platform.h"
#include "stdout_capture.h"

namespace exlog {
namespace {

using heap::Entry;
using heap::heap_calls_during;
using heap::HeapCalls;
using scripted::Script;
using testing::HasSubstr;

// stdio allocates the buffer of standard output on its first write, and the
// C library reads the time zone on the first ctime: once per process, before
// any plug-in call, so they are paid here before anything is counted.
class SettledProcess : public testing::Environment {
public:
    // googletest runs this before the first test. The flush leaves nothing of this line pending in
    // the buffer when a test starts to capture standard output.
    void SetUp() override
    {
        std::printf("heap calls are counted from here on\n");
        std::fflush(stdout);
        const std::time_t epoch = 0;
        std::ctime(&epoch);
    }
};

// Initialising this variable registers the environment before the tests run. googletest owns the
// object and deletes it, so nothing here may do so.
[[maybe_unused]] testing::Environment *const settled =
    testing::AddGlobalTestEnvironment(new SettledProcess);

// The records the cases render, built once before any counting.
struct Samples {
    codec::LogRecordBytes log_record;
    codec::LogRecordBytes odd_log_record;
    codec::ReportBytes report;
    codec::ReportBytes report_without_ports;
    codec::ReportBytes report_longest_list;
    std::vector<unsigned char> answer;      // slots 0, 3 and 7 of 8 in use, and 100 bytes more
    std::vector<unsigned char> idle_answer; // in-use bytes 0, 2 and 255
    entry_stamp_t stamp{1700000000, 123};
    entry_stamp_t whole_second{1700000000, 0};
};

codec::LogRecordFields port_record()
{
    // Ports 8, 9, 10 and 12 make one run and one single port, which a log record shows as "8-10,
    // 12".
    codec::LogRecordFields f;
    f.syserr_code = 0x41000005;
    f.dev_id = 77;
    f.errtype = 2;
    f.dev_err_code = 0x0001F300;
    f.phy_port_layer = log_record::port_map_layer;
    for (unsigned port : {8, 9, 10, 12})
        codec::add_log_record_port(f.port_bit_map, port);
    f.dsap = 1201;
    f.uuid = 655361;
    f.description = "Parity error in the forwarding table\n";
    f.jiffies = 0x1A2B3C;
    f.in_use = 1;
    f.time_sec = 1700000000;
    f.time_usec = 250001;
    f.dev_inst = 2;
    return f;
}

// Unknown codes everywhere, every bit of the map set, and a description
// that fills its field without a NUL.
codec::LogRecordFields odd_record()
{
    // The numeric fields sit at the edges of their types. INT32_MIN, for one, has the longest
    // decimal text an int32_t can have, 11 characters.
    codec::LogRecordFields f;
    f.syserr_code = 0xFFFFFFFF;
    f.dev_id = 0xFFFF;
    f.errtype = 200;
    f.dev_err_code = 0xFFFFFFFF;
    f.phy_port_layer = log_record::port_map_layer;
    f.port_bit_map = ~std::uint64_t{0};
    f.dsap = -1;
    f.uuid = INT32_MIN;
    f.description = std::string(log_record::description.size, 'x');
    f.jiffies = 0xFFFFFFFF;
    f.in_use = 1;
    f.time_sec = -1;
    f.time_usec = -1;
    f.dev_inst = 255;
    return f;
}

// Builds a report whose port map holds just the given ports; an empty list gives the report that
// prints "none".
codec::ReportFields report_fields(std::initializer_list<unsigned> ports)
{
    codec::ReportFields f;
    f.uuid = 9001;
    f.dev_id = 77;
    f.dev_inst = 1;
    f.exception_type = 2;
    f.error_type = 1;
    f.dev_err_code = 14;
    f.syserr_code = 0x41000005;
    f.phy_port_layer = 3;
    for (unsigned port : ports)
        codec::add_report_port(f.port_bit_map, port);
    f.description = "Link flap on the backplane";
    f.time_sec = 1700000000;
    f.time_usec = 4;
    f.inband_port_bit_map = 0x5;
    return f;
}

// Lays the slots end to end, as the show command receives them, and then appends `extra` filler
// bytes that belong to no slot.
std::vector<unsigned char> answer_of(const std::vector<codec::LogRecordBytes> &slots, std::size_t extra)
{
    std::vector<unsigned char> bytes;
    for (const auto &slot : slots)
        bytes.insert(bytes.end(), slot.begin(), slot.end());
    bytes.resize(bytes.size() + extra, 0xEE);
    return bytes;
}

Samples make_samples()
{
    Samples s;
    s.log_record = codec::encode(port_record());
    s.odd_log_record = codec::encode(odd_record());
    // The list mixes runs and single ports, and 64 and 65 form a run across a multiple of 64. It
    // renders as "1-3,5,64-65,512", without the spaces that a log record puts after its commas.
    s.report = codec::encode(report_fields({1, 2, 3, 5, 64, 65, 512}));
    s.report_without_ports = codec::encode(report_fields({}));
    codec::ReportFields longest = report_fields({});
    // Leaving out every multiple of 3 gives the pairs 1-2, 4-5 and so on to 511-512. That is 171
    // separate ranges, and no two of them can merge into a shorter text.
    for (unsigned port = 1; port <= 512; ++port)
        if (port % 3 != 0)
            codec::add_report_port(longest.port_bit_map, port);
    s.report_longest_list = codec::encode(longest);

    // A free slot carries the same valid fields as a used one, so only its in-use byte can keep it
    // from being shown.
    codec::LogRecordFields idle = port_record();
    idle.in_use = 0;
    const auto free_slot = codec::encode(idle);
    // The used slots are 0, 3 and 7, so the "Log# 2" that the show cases look for can appear only
    // if the numbers count the records shown and not the slots.
    s.answer = answer_of({s.log_record, free_slot, free_slot, s.odd_log_record, free_slot, free_slot,
                          free_slot, s.log_record},
                         100);
    std::vector<codec::LogRecordBytes> idle_slots;
    // Only an in-use byte of 1 marks a record to show. The values 2 and 255 are here to catch a
    // check for merely non-zero, since the case that uses this answer expects no output.
    for (std::uint8_t mark : {0, 2, 255}) {
        idle.in_use = mark;
        idle_slots.push_back(codec::encode(idle));
    }
    s.idle_answer = answer_of(idle_slots, 0);
    return s;
}

const Samples &samples()
{
    // Built by the first call and kept until the process ends, so scripts may hold pointers into
    // it. Building it allocates, so that first call has to come before counting starts.
    static const Samples built = make_samples();
    return built;
}

void answer_with(Script &s, const std::vector<unsigned char> &payload)
{
    // The script only borrows the bytes, so the payload has to outlive the calls that read it.
    s.payload = payload.data();
    s.payload_size = static_cast<std::uint32_t>(payload.size());
}

// One call of an exported function on one path. `shows` is a piece of the
// output that proves the path was taken; null for a path that prints
// nothing.
struct HeapCase {
    // Both steps are plain function pointers, so their lambdas capture nothing and reach their
    // data through samples(). The name becomes part of the test's name, so it must be unique
    // within its instantiation and made of letters and digits.
    std::string name;
    void (*arrange)(Script &);
    void (*act)();
    const char *shows;
};

// googletest finds this overload by argument type and prints the case's name in place of the raw
// bytes of the struct.
void PrintTo(const HeapCase &c, std::ostream *os)
{
    *os << c.name;
}

class HeapCallsOfACall : public testing::TestWithParam<HeapCase> {
protected:
    void SetUp() override
    {
        // Puts every answer back to its default, so that what one case arranged does not reach the
        // next.
        scripted::script() = Script{};
        samples(); // built before anything is counted
    }
};

TEST_P(HeapCallsOfACall, AreNone)
{
    const HeapCase &c = GetParam();
    c.arrange(scripted::script());
    HeapCalls calls;
    // The count opens inside the capture and closes before it ends, so whatever capture_stdout
    // allocates for itself stays out of the result. The arranging above and the checks below are
    // outside it too.
    const std::string out = test::capture_stdout([&] { calls = heap_calls_during(c.act); });
    EXPECT_EQ(calls.total(), 0U) << calls.describe();
    // A null `shows` is a check of its own: the path must print nothing at all.
    if (c.shows == nullptr)
        EXPECT_EQ(out, "");
    else
        EXPECT_THAT(out, HasSubstr(c.shows));
}

std::string case_name(const testing::TestParamInfo<HeapCase> &info)
{
    return info.param.name;
}

// For the cases that need nothing but the default answers. The default payload is null, which is
// all that NullPayload needs.
void as_scripted(Script &) {}

// The show command's paths, each run through both of its entry points.
struct ShowPath {
    const char *name;
    void (*arrange)(Script &);
    const char *shows;
};

// Each path changes just the answers that lead into it. A case about receiving, for example,
// leaves bind and send at their successful defaults, so the command gets as far as mts_recv.
const ShowPath show_paths[] = {
    {"BindFails", [](Script &s) { s.bind_result = -1;
         s.error_number = 12; },
     "Failed to get mts queue handle for Exp logger CLI: 12\n"},
    {"SendFails", [](Script &s) { s.send_result = -1;
         s.error_number = 9; },
     "Failed to send request to Exp logger: 9\n"},
    {"ReceiveTimesOut", [](Script &s) { s.recv_result = -1;
         s.error_number = 62; },
     "Timed out waiting for response from Exp logger"},
    {"ReceiveFails", [](Script &s) { s.recv_result = -1;
         s.error_number = 5; },
     "Error receiving response from Exp logger: 5\n"},
    {"AnswerOfAnotherOpcode", [](Script &s) { s.answer_opcode = 42;
         // Any value other than the default answer_opcode would do here. The message shows the
         // opcode's name followed by its number, and the next case shows that a null name prints
         // as nothing.
         s.opcode_name = "OPC_42"; },
     "Received invalid opcode (OPC_42(42))"},
    {"AnswerOfAnUnnamedOpcode", [](Script &s) { s.answer_opcode = 42;
         s.opcode_name = nullptr; },
     "Received invalid opcode ((42))"},
    {"NullPayload", as_scripted, "Exp logger passed back NULL pointer\n"},
    {"EmptyPayload",
     [](Script &s) {
         // The pointer is valid and only the size is 0, which keeps this path apart from
         // NullPayload: it is silent where a null pointer gets a message.
         s.payload = samples().answer.data();
         s.payload_size = 0;
     },
     nullptr},
    {"PayloadShorterThanARecord",
     [](Script &s) {
         // The first slot is in use but one byte short, so the silence shows that a partial record
         // is not rendered.
         s.payload = samples().answer.data();
         s.payload_size = log_record::size - 1;
     },
     nullptr},
    {"NoSlotInUse", [](Script &s) { answer_with(s, samples().idle_answer); }, nullptr},
    {"RecordsInUse", [](Script &s) { answer_with(s, samples().answer); }, "\n*** Log# 2 ***\n"},
    {"RecordsWithoutPlatformTexts",
     [](Script &s) {
         // The null catalogue texts must come out as an empty value after the label.
         answer_with(s, samples().answer);
         s.dev_name = s.layer_name = nullptr;
         s.syserr_text = s.err_type_text = s.deverr_text = nullptr;
     },
     "Sys Error         : \n"},
};

std::vector<HeapCase> show_cases()
{
    struct EntryPoint {
        const char *name;
        void (*act)();
    };
    const EntryPoint entries[] = {{"Cli", [] { exceptionlog_cli(); }},
                             {"Display", [] { exceptionlog_display(); }}};
    std::vector<HeapCase> cases;
    // Crosses the two entry points with the twelve paths, giving 24 cases with names such as
    // CliBindFails and DisplayBindFails.
    for (const EntryPoint &entry : entries)
        for (const ShowPath &path : show_paths)
            cases.push_back({std::string(entry.name) + path.name, path.arrange, entry.act, path.shows});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(ShowCommand, HeapCallsOfACall, testing::ValuesIn(show_cases()), case_name);

INSTANTIATE_TEST_SUITE_P(
    Renderers, HeapCallsOfACall,
    testing::Values(
        HeapCase{"LogRecordWithPorts", as_scripted,
                 [] { display_one_exception_log(samples().log_record.data()); },
                 "Port(s) Affected  : 8-10, 12\n"},
        HeapCase{"LogRecordOfUnknownCodes", as_scripted,
                 [] { display_one_exception_log(samples().odd_log_record.data()); },
                 "Errtype           : UNKNOWN\n"},
        HeapCase{"LogRecordWithoutPlatformTexts",
                 [](Script &s) {
                     s.dev_name = s.layer_name = nullptr;
                     s.syserr_text = s.err_type_text = s.deverr_text = nullptr;
                 },
                 [] { display_one_exception_log(samples().log_record.data()); },
                 "Device Error Type : \n"},
        HeapCase{"ReportWithPorts", as_scripted,
                 [] { display_one_exception_report(samples().report.data()); },
                 "Port(s) Affected  : 1-3,5,64-65,512\n"},
        HeapCase{"ReportWithoutPorts", as_scripted,
                 [] { display_one_exception_report(samples().report_without_ports.data()); },
                 "Port(s) Affected  : none\n"},
        HeapCase{"ReportWithTheLongestPortList", as_scripted,
                 [] { display_one_exception_report(samples().report_longest_list.data()); },
                 ",508-509,511-512\n"},
        HeapCase{"ReportWithoutPlatformTexts",
                 [](Script &s) {
                     s.dev_name = s.layer_name = nullptr;
                     s.syserr_text = nullptr;
                 },
                 [] { display_one_exception_report(samples().report.data()); }, "Syserr String     : \n"}),
    case_name);

INSTANTIATE_TEST_SUITE_P(
    StoredEntry, HeapCallsOfACall,
    testing::Values(
        HeapCase{"LogRecord", as_scripted,
                 [] {
                     // The stamp's 123 microseconds are padded to six columns, hence the three
                     // spaces in the expected text.
                     exceptionlog_display_func(EXCEPTIONLOG_DATA_TYPE_LOG_RECORD, &samples().stamp,
                                               samples().log_record.data());
                 },
                 "(   123 us) \n\nDevice Id"},
        HeapCase{"ReportOnAWholeSecond", as_scripted,
                 [] {
                     exceptionlog_display_func(EXCEPTIONLOG_DATA_TYPE_REPORT, &samples().whole_second,
                                               samples().report.data());
                 },
                 " \n\nUUID              : 9001\n"},
        HeapCase{"NullData", as_scripted,
                 [] { exceptionlog_display_func(EXCEPTIONLOG_DATA_TYPE_REPORT, &samples().stamp, nullptr); },
                 "Null data ptr passed to exceptionlog_display_func\n"},
        HeapCase{"NullStamp", as_scripted,
                 [] {
                     // The data is valid, so the null stamp alone accounts for the message.
                     exceptionlog_display_func(EXCEPTIONLOG_DATA_TYPE_LOG_RECORD, nullptr,
                                               samples().log_record.data());
                 },
                 "Null stamp ptr passed to exceptionlog_display_func\n"},
        HeapCase{"UnknownDataType", as_scripted,
                 [] { exceptionlog_display_func(5, &samples().stamp, samples().log_record.data()); },
                 "Unknown data type: 5\n"}),
    case_name);

// Port 1 and the pairs 3-4, 6-7 ... 63-64: every third port from port 2
// left out.
constexpr std::uint64_t longest_range_list_map()
{
    // The list is "1", two pairs of 3 characters, one of 4 ("9-10") and eighteen of 5, joined by
    // 21 separators of 2: 1 + 6 + 4 + 90 + 42 = 143 characters.
    std::uint64_t map = 0;
    for (unsigned bit = 0; bit < 64; ++bit)
        if (bit % 3 != 1)
            map |= std::uint64_t{1} << bit;
    return map;
}

// The port range list prints nothing: its length shows the path.
struct RangeListCase {
    const char *name;
    std::uint64_t map;
    std::int32_t length;
};

void PrintTo(const RangeListCase &c, std::ostream *os)
{
    *os << c.name;
}

class HeapCallsOfARangeList : public testing::TestWithParam<RangeListCase> {};

TEST_P(HeapCallsOfARangeList, AreNone)
{
    // Room for the longest list, 143 characters, and its NUL.
    char buf[144];
    // No list has a length of -1, so the value cannot pass for an answer. The lambda below goes to
    // a template as it is, so its captures cost no allocation.
    std::int32_t length = -1;
    const HeapCalls calls =
        heap_calls_during([&] { length = get_port_num_string_from_bit_map(GetParam().map, buf); });
    EXPECT_EQ(calls.total(), 0U) << calls.describe();
    EXPECT_EQ(length, GetParam().length);
}

// Sparse sets bits 0, 2, 32 and 63 and gives "1, 3, 33, 64", 12 characters. Full is a single run,
// "1-64", 4 characters.
INSTANTIATE_TEST_SUITE_P(Maps, HeapCallsOfARangeList,
                         testing::Values(RangeListCase{"Empty", 0, 0}, RangeListCase{"OnePort", 1, 1},
                                         RangeListCase{"Sparse", 0x8000000100000005, 12},
                                         RangeListCase{"Full", ~std::uint64_t{0}, 4},
                                         RangeListCase{"Longest", longest_range_list_map(), 143}),
                         [](const testing::TestParamInfo<RangeListCase> &info) { return info.param.name; });

// A count of zero means something only if the counter sees the calls that
// the C library makes on its own: a new stream's first write allocates its
// buffer inside the library.
TEST(HeapCounter, SeesTheCLibrarysOwnAllocations)
{
    // fopen and fclose use the heap themselves, so they stay outside the count and only the first
    // write is measured.
    std::FILE *stream = std::fopen("/dev/null", "w");
    ASSERT_NE(stream, nullptr);
    const HeapCalls calls = heap_calls_during([stream] { std::fputs("x", stream); });
    std::fclose(stream);
    EXPECT_GE(calls.by_entry[static_cast<std::size_t>(Entry::malloc)], 1U) << calls.describe();
}

TEST(HeapCounter, SeesOperatorNewAndDelete)
{
    // Calls the operator functions directly, because a compiler may leave out the allocation of a
    // new expression whose result is unused. The count is exactly one of each, as the replacements
    // do not pass through the counted malloc and free.
    const HeapCalls calls = heap_calls_during([] { ::operator delete(::operator new(16)); });
    EXPECT_EQ(calls.by_entry[static_cast<std::size_t>(Entry::operator_new)], 1U) << calls.describe();
    EXPECT_EQ(calls.by_entry[static_cast<std::size_t>(Entry::operator_delete)], 1U) << calls.describe();
}

} // namespace
} // namespace exlog
