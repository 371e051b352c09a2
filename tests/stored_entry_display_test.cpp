// exceptionlog_display_func: the header with the stamp's time, one empty
// line, then the entry as its data type's renderer prints it, or the message
// of a missing stamp, a missing entry or an unknown data type.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exceptionlog.h"
#include "fake_platform.h"
#include "record/record_encoder.h"
#include "stdout_capture.h"

namespace {

using exlog::test::capture_stdout;
using exlog::test::fake;

constexpr std::int32_t int32_min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t int32_max = std::numeric_limits<std::int32_t>::max();
// The one result expected for a missing stamp, a missing entry and an unknown data type alike; the
// message tells them apart.
constexpr std::int32_t invalid_argument = -22;

// The text and the result of one call, so that a test checks both from a single run.
struct Call {
    std::string out;
    std::int32_t result;
};

Call display(std::int32_t data_type, const entry_stamp_t *stamp, const void *data)
{
    std::int32_t result = 0;
    // capture_stdout takes a body without a result and hands back only the text, so the result
    // leaves the lambda by reference.
    std::string out = capture_stdout([&] { result = exceptionlog_display_func(data_type, stamp, data); });
    return {out, result};
}

// The header line ("%s " or "%s (%6d us) " after its literal) and the empty
// line that puts("\n") leaves.
std::string header(const std::string &stamp_text)
{
    // The stamp text brings its own trailing space. puts adds a newline to its argument, so two
    // are written: the first ends the header line, the second is the empty line.
    return "\nException Log Record :  " + stamp_text + "\n\n";
}

// The header for a stamp of {0, 0}: zero microseconds leave out the bracketed part altogether.
const std::string epoch_header = header("Thu Jan  1 00:00:00 1970 ");

// The values here are repeated as printed text in LogRecordEntryInFull, so a change to one needs a
// change to the other.
exlog::codec::LogRecordBytes sample_log_record()
{
    exlog::codec::LogRecordFields f;
    f.syserr_code = 0x1234;
    f.dev_id = 77;
    f.errtype = 2;
    f.dev_err_code = 0x0000F300;
    f.phy_port_layer = 3;
    f.port_bit_map = 0x7; // ports 8 to 10
    f.dsap = -1;
    f.uuid = 4242;
    // The text carries its own newline and the expected listing has just one after it. The
    // report's description below is given without one and its line still ends.
    f.description = "temperature high\n";
    f.jiffies = 0xAB;
    f.in_use = 1;
    // One day after the epoch, so the entry's own time, Fri Jan 2, differs from that of each stamp
    // used with it.
    f.time_sec = 86400;
    f.time_usec = 5;
    f.dev_inst = 3;
    return exlog::codec::encode(f);
}

// The values behind the listing spelled out in ReportEntryInFull; the two must change together.
exlog::codec::ReportBytes sample_report()
{
    exlog::codec::ReportFields f;
    f.uuid = 99;
    f.dev_id = 310;
    f.dev_inst = 2;
    f.exception_type = 5;
    f.error_type = 1;
    f.dev_err_code = 17;
    f.syserr_code = 0xab;
    f.phy_port_layer = 4;
    // A run of three, a pair and a lone port, which the listing shows as 1-3,64-65,512.
    for (unsigned port : {1u, 2u, 3u, 64u, 65u, 512u})
        exlog::codec::add_report_port(f.port_bit_map, port);
    f.description = "link down";
    f.time_sec = 1000000000;
    f.time_usec = 12;
    // Bits 0 and 2, listed as ports 1 and 3: bit 0 is port 1 here, while in the log record's map
    // above it is port 8.
    f.inband_port_bit_map = 0x5;
    return exlog::codec::encode(f);
}

class StoredEntry : public testing::Test {
protected:
    // The platform double keeps its list of lookups between calls, and tests below compare that
    // list or expect it empty, so each starts from a reset.
    void SetUp() override { exlog::test::reset_fake(); }
};

// The same reset for the suites that run over a table; a row type needs a name member for row_name
// to read.
template <class Row> class StoredEntryRows : public testing::TestWithParam<Row> {
protected:
    void SetUp() override { exlog::test::reset_fake(); }
};

template <class Row> std::string row_name(const testing::TestParamInfo<Row> &info)
{
    // GoogleTest makes this the end of the test's name, so row names must be unique within a table
    // and hold only letters, digits and underscores.
    return info.param.name;
}

// --- The header ------------------------------------------------------------

struct StampRow {
    const char *name;
    // Seconds first, then microseconds, both signed.
    entry_stamp_t stamp;
    // Must include the space that ends the header line, with or without microseconds.
    const char *text; // between the literal and the line's end
};

class Header : public StoredEntryRows<StampRow> {};

TEST_P(Header, ShowsTheStampThenAnEmptyLine)
{
    const auto report = sample_report();
    // Rendering the report directly supplies the expected tail, so a row has to state only its
    // header text.
    const std::string lines = capture_stdout([&] { display_one_exception_report(report.data()); });
    const Call call = display(EXCEPTIONLOG_DATA_TYPE_REPORT, &GetParam().stamp, report.data());
    EXPECT_EQ(call.out, header(GetParam().text) + lines);
    EXPECT_EQ(call.result, 0);
}

// Microseconds are right-aligned to six places: 123 gets three spaces, -1 gets four, and 1000000
// simply runs wider. Any value but zero is shown, negative ones included. Seconds count backwards
// from 1970 when negative, so the smallest value falls in 1901 and the largest in 2038.
INSTANTIATE_TEST_SUITE_P(
    Stamps, Header,
    testing::Values(StampRow{"epoch", {0, 0}, "Thu Jan  1 00:00:00 1970 "},
                    StampRow{"usec_123", {0, 123}, "Thu Jan  1 00:00:00 1970 (   123 us) "},
                    StampRow{"usec_1", {0, 1}, "Thu Jan  1 00:00:00 1970 (     1 us) "},
                    StampRow{"usec_six_digits", {0, 999999}, "Thu Jan  1 00:00:00 1970 (999999 us) "},
                    StampRow{"usec_million", {0, 1000000}, "Thu Jan  1 00:00:00 1970 (1000000 us) "},
                    StampRow{"usec_largest", {0, int32_max}, "Thu Jan  1 00:00:00 1970 (2147483647 us) "},
                    StampRow{"usec_all_bits", {0, -1}, "Thu Jan  1 00:00:00 1970 (    -1 us) "},
                    StampRow{"usec_top_bit", {0, int32_min}, "Thu Jan  1 00:00:00 1970 (-2147483648 us) "},
                    StampRow{"sec_largest", {int32_max, 0}, "Tue Jan 19 03:14:07 2038 "},
                    StampRow{"sec_top_bit", {int32_min, 0}, "Fri Dec 13 20:45:52 1901 "},
                    StampRow{"sec_all_bits", {-1, 0}, "Wed Dec 31 23:59:59 1969 "},
                    StampRow{"sec_top_bit_usec_all_bits",
                             {int32_min, -1},
                             "Fri Dec 13 20:45:52 1901 (    -1 us) "},
                    StampRow{"ordinary", {1700000000, 42}, "Tue Nov 14 22:13:20 2023 (    42 us) "}),
    row_name<StampRow>);

// --- The two data types ----------------------------------------------------

// The entry's lines are exactly the renderer's for the same bytes, with the
// same platform lookups; the stamp's time and the entry's own both show.
TEST_F(StoredEntry, LogRecordPrintsTheLogRecordLines)
{
    const auto record = sample_log_record();
    const std::string lines = capture_stdout([&] { display_one_exception_log(record.data()); });
    // A copy, taken before the reset clears the list, to hold against the lookups of the second
    // run.
    const std::vector<std::string> lookups = fake().lookups;
    // Without this the second run's lookups would be added to the first's and the comparison below
    // would fail.
    exlog::test::reset_fake();

    const entry_stamp_t stamp{1700000000, 42};
    const Call call = display(EXCEPTIONLOG_DATA_TYPE_LOG_RECORD, &stamp, record.data());
    EXPECT_EQ(call.out, header("Tue Nov 14 22:13:20 2023 (    42 us) ") + lines);
    EXPECT_EQ(call.result, 0);
    EXPECT_EQ(fake().lookups, lookups);
    // The header shows 2023, so finding 1970 in the record's lines proves that its own time is
    // printed and not the stamp's.
    EXPECT_NE(lines.find("Fri Jan  2 00:00:00 1970"), std::string::npos);
}

TEST_F(StoredEntry, ReportPrintsTheReportLines)
{
    const auto report = sample_report();
    const std::string lines = capture_stdout([&] { display_one_exception_report(report.data()); });
    const std::vector<std::string> lookups = fake().lookups;
    exlog::test::reset_fake();

    // Zero microseconds drop the bracketed part from the header, though the report's own 12 usec
    // still show in its lines.
    const entry_stamp_t stamp{1700000000, 0};
    const Call call = display(EXCEPTIONLOG_DATA_TYPE_REPORT, &stamp, report.data());
    EXPECT_EQ(call.out, header("Tue Nov 14 22:13:20 2023 ") + lines);
    EXPECT_EQ(call.result, 0);
    EXPECT_EQ(fake().lookups, lookups);
    EXPECT_NE(lines.find("Sun Sep  9 01:46:40 2001"), std::string::npos);
}

// The same two, spelled out, so that the pair cannot agree on a wrong text.
TEST_F(StoredEntry, ReportEntryInFull)
{
    const auto report = sample_report();
    const entry_stamp_t stamp{0, 123};
    const Call call = display(EXCEPTIONLOG_DATA_TYPE_REPORT, &stamp, report.data());
    // The system error 0xab is printed in hex but looked up as 171. Affected ports are joined by a
    // bare comma, inband ports by a comma and a space. The microseconds stand on a line of their
    // own that begins with a comma.
    EXPECT_EQ(call.out, "\nException Log Record :  Thu Jan  1 00:00:00 1970 (   123 us) \n"
                        "\n"
                        "UUID              : 99\n"
                        "Device Id         : 310\n"
                        "Device Name       : dev-310\n"
                        "Device Inst       : 2\n"
                        "Exception Type    : DIAG_FAILURE\n"
                        "Error Type        : SW\n"
                        "Dev Error Code    : 17\n"
                        "Syserr Code       : 0xab\n"
                        "Syserr String     : syserr-171\n"
                        "PhyPortLayer      : layer-4\n"
                        "Port(s) Affected  : 1-3,64-65,512\n"
                        "Inband port(s)    : 1, 3\n"
                        "Error Description : link down\n"
                        "Time              : Sun Sep  9 01:46:40 2001\n"
                        ", 12 usec\n");
    EXPECT_EQ(call.result, 0);
}

TEST_F(StoredEntry, LogRecordEntryInFull)
{
    const auto record = sample_log_record();
    const entry_stamp_t stamp{0, 0};
    const Call call = display(EXCEPTIONLOG_DATA_TYPE_LOG_RECORD, &stamp, record.data());
    // The code 0xF300 shows as f300(H) and is looked up as 62208, and 0x1234 as 4660; the jiffies
    // print in capitals, AB. The output ends in a single space with no newline after it, which the
    // comparison needs exactly.
    EXPECT_EQ(call.out, "\nException Log Record :  Thu Jan  1 00:00:00 1970 \n"
                        "\n"
                        "Device Id         : 77\n"
                        "Device Name       : dev-77\n"
                        "Device Error Code : f300(H)\n"
                        "Device Error Type : errtype-3\n"
                        "Device Error Name : deverr-62208\n"
                        "Device Instance   : 3\n"
                        "Sys Error         : syserr-4660\n"
                        "Errtype           : NON-CATASTROPHIC\n"
                        "PhyPortLayer      : layer-3\n"
                        "Port(s) Affected  : 8-10\n"
                        "Error Description : temperature high\n"
                        "DSAP              : -1\n"
                        "UUID              : 4242\n"
                        "Time              : Fri Jan  2 00:00:00 1970\n"
                        "                    (5 usecs AB(H) jiffies) \n"
                        " ");
    EXPECT_EQ(call.result, 0);
}

// --- Entries that are not shown --------------------------------------------

struct TypeRow {
    const char *name;
    std::int32_t data_type;
};

// Rows print by name: printed byte by byte, their padding would be read
// uninitialised.
void PrintTo(const TypeRow &row, std::ostream *os)
{
    *os << row.name;
}

// A null entry is reported whatever its data type, and nothing renders it.
class NullData : public StoredEntryRows<TypeRow> {};

TEST_P(NullData, ReportsTheMissingEntry)
{
    const entry_stamp_t stamp{0, 0};
    const Call call = display(GetParam().data_type, &stamp, nullptr);
    EXPECT_EQ(call.out, epoch_header + "Null data ptr passed to exceptionlog_display_func\n");
    EXPECT_EQ(call.result, invalid_argument);
    // Both renderers ask the platform for names, so an empty list shows that neither ran.
    EXPECT_TRUE(fake().lookups.empty());
}

// Types 5, 0 and -1 are unknown as well, yet the message is still that of the missing entry: the
// entry is checked before the type.
INSTANTIATE_TEST_SUITE_P(Types, NullData,
                         testing::Values(TypeRow{"log_record", 1027}, TypeRow{"report", 1028},
                                         TypeRow{"type_5", 5}, TypeRow{"type_0", 0},
                                         TypeRow{"type_minus_1", -1}),
                         row_name<TypeRow>);

// A valid entry of a type the library does not show: the header, the type,
// and -22 as for a missing entry.
class UnknownType : public StoredEntryRows<TypeRow> {};

TEST_P(UnknownType, ReportsTheTypeAndShowsNothing)
{
    // A complete report, so that the data type is the only thing wrong with the call.
    const auto report = sample_report();
    const entry_stamp_t stamp{0, 0};
    const Call call = display(GetParam().data_type, &stamp, report.data());
    EXPECT_EQ(call.out, epoch_header + "Unknown data type: " + std::to_string(GetParam().data_type) + "\n");
    EXPECT_EQ(call.result, invalid_argument);
    EXPECT_TRUE(fake().lookups.empty());
}

// 1026 and 1029 are the direct neighbours of the two known types, 1027 and 1028. The negative rows
// also pin the type to signed decimal, so the smallest prints as -2147483648.
INSTANTIATE_TEST_SUITE_P(Types, UnknownType,
                         testing::Values(TypeRow{"type_0", 0}, TypeRow{"type_minus_1", -1},
                                         TypeRow{"type_5", 5}, TypeRow{"below_log_record", 1026},
                                         TypeRow{"above_report", 1029}, TypeRow{"smallest", int32_min},
                                         TypeRow{"largest", int32_max}),
                         row_name<TypeRow>);

TEST_F(StoredEntry, UnknownTypeMessageInFull)
{
    const auto record = sample_log_record();
    const entry_stamp_t stamp{int32_max, -1};
    const Call call = display(-1, &stamp, record.data());
    // Written out without the header helper, so a mistake there cannot hide. The two -1 values
    // differ in form: the microseconds are padded to six places, the type is not.
    EXPECT_EQ(call.out, "\nException Log Record :  Tue Jan 19 03:14:07 2038 (    -1 us) \n"
                        "\n"
                        "Unknown data type: -1\n");
    EXPECT_EQ(call.result, invalid_argument);
}

// A missing stamp is never read through: the header keeps its literal and
// its empty line, the message replaces the time, and nothing renders.
struct NullStampRow {
    const char *name;
    std::int32_t data_type;
    // False passes a null entry along with the null stamp.
    bool with_data;
};

// This row can have padding after its bool, so it too prints by name. GoogleTest finds the
// function through the row's namespace, so it has to stay beside the type.
void PrintTo(const NullStampRow &row, std::ostream *os)
{
    *os << row.name;
}

class NullStamp : public StoredEntryRows<NullStampRow> {};

TEST_P(NullStamp, ReportsTheMissingStamp)
{
    // A log record is longer than a report, so it is a valid entry of either type.
    const auto record = sample_log_record();
    const void *data = GetParam().with_data ? record.data() : nullptr;
    const Call call = display(GetParam().data_type, nullptr, data);
    // The two spaces after the colon stay although no time follows them, and the message comes
    // after the empty line.
    EXPECT_EQ(call.out, "\nException Log Record :  \n"
                        "\n"
                        "Null stamp ptr passed to exceptionlog_display_func\n");
    EXPECT_EQ(call.result, invalid_argument);
    EXPECT_TRUE(fake().lookups.empty());
}

// The last two rows are wrong in a second way, an unknown type or a null entry, and still expect
// only the stamp's message, so the stamp is checked first.
INSTANTIATE_TEST_SUITE_P(Entries, NullStamp,
                         testing::Values(NullStampRow{"log_record", 1027, true},
                                         NullStampRow{"report", 1028, true},
                                         NullStampRow{"unknown_type", 5, true},
                                         NullStampRow{"no_data_either", 1028, false}),
                         row_name<NullStampRow>);

} // namespace
