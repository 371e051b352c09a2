// display_one_exception_log: the fifteen lines of an exception log record,
// byte for byte, from records built by the encoder. The platform double's
// default texts carry their keys ("dev-17", "errtype-3", "syserr-0"), so a
// line also shows what its lookup was asked for.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "big_endian.h"
#include "exception_log_record_layout.h"
#include "exceptionlog.h"
#include "fake_platform.h"
#include "record/record_encoder.h"
#include "record_field.h"
#include "stdout_capture.h"

namespace {

using exlog::codec::encode;
using exlog::codec::LogRecordBytes;
using exlog::codec::LogRecordFields;
using exlog::test::capture_stdout;
using exlog::test::fake;

// Runs the display function on a raw record and returns what it printed to stdout as one string.
// The pointer is passed on unchanged, so a caller decides the record's alignment and the memory
// that surrounds it.
std::string render(const unsigned char *record)
{
    return capture_stdout([record] { display_one_exception_log(record); });
}

// Encodes the fields into a local array that stays alive until the output is captured, then uses
// the overload above. Cases about alignment, tail bytes or a page boundary skip this one and place
// the bytes themselves.
std::string render(const LogRecordFields &fields)
{
    const LogRecordBytes bytes = encode(fields);
    return render(bytes.data());
}

// The value of the line that starts with the label (padded to 18 and
// followed by ": "), up to the end of that line.
std::string value_of(const std::string &out, std::string label)
{
    // Pads a short label with blanks, so "UUID" becomes 18 characters and, with the separator
    // added next, a prefix of 20 that can be compared with the start of a line. A label longer
    // than 18 would be cut.
    label.resize(18, ' ');
    label += ": ";
    for (std::size_t start = 0; start < out.size();) {
        std::size_t end = out.find('\n', start);
        // The output ends in a single space without a newline. For that last piece the end is the
        // end of the text, and start then becomes size + 1, which ends the loop.
        if (end == std::string::npos)
            end = out.size();
        // Comparing at the start of a line, not searching the whole text, keeps label-like words
        // inside a value from being taken for the line itself.
        if (out.compare(start, label.size(), label) == 0)
            return out.substr(start + label.size(), end - start - label.size());
        start = end + 1;
    }
    // Reporting the missing line here matters for the rows that expect an empty value: the empty
    // string returned below would otherwise pass for a line that is there but blank.
    ADD_FAILURE() << "no line \"" << label << "\" in:\n" << out;
    return {};
}

// The description as printed: it may hold newlines of its own, so it is
// taken from its label up to the DSAP line that follows it.
std::string description_of(const std::string &out)
{
    // The leading newline ties both labels to the start of a line. `end` is the newline just
    // before DSAP, so the line's own ending is left out while a newline kept from the description
    // stays: a field of "abc\n\n" comes back as "abc\n".
    const std::string head = "\nError Description : ";
    const std::string next = "\nDSAP              : ";
    const std::size_t start = out.find(head);
    const std::size_t end = out.find(next);
    // For an empty description `end` equals start + head.size() and the result is empty. A smaller
    // `end` would make the unsigned length below wrap around, so it counts as a missing line.
    if (start == std::string::npos || end == std::string::npos || end < start + head.size()) {
        ADD_FAILURE() << "no description line in:\n" << out;
        return {};
    }
    return out.substr(start + head.size(), end - start - head.size());
}

// Builds the record's port map from port numbers. Port 8 is bit 0, so {8, 9, 10, 12} sets bits 0,
// 1, 2 and 4 and gives 0x17, the value that the odd-address test reads back.
std::uint64_t log_record_ports(std::initializer_list<unsigned> ports)
{
    std::uint64_t map = 0;
    for (unsigned port : ports)
        exlog::codec::add_log_record_port(map, port);
    return map;
}

// An all-zero record with the fields that a case is about set by `edit`.
template <class Edit> LogRecordFields record_where(Edit edit)
{
    LogRecordFields fields;
    edit(fields);
    return fields;
}

// A record with a value in every field.
LogRecordFields typical_record()
{
    // The base record of many tests, some of which name its values again, such as "1001" for the
    // UUID. In 0x0002F305 (193285) the low nibble of 0xF3 gives error type 3, layer 3 lets the
    // port list appear, and the newline at the end of the description is dropped by the display.
    return {.syserr_code = 0x80040012,
            .dev_id = 17,
            .errtype = 2,
            .dev_err_code = 0x0002F305,
            .phy_port_layer = 3,
            .port_bit_map = log_record_ports({8, 9, 10, 12}),
            .dsap = 42,
            .uuid = 1001,
            .description = "link down on port 12\n",
            .jiffies = 0x1F,
            .in_use = 1,
            .time_sec = 1700000000,
            .time_usec = 5,
            .dev_inst = 3};
}

// Puts the platform double back to its defaults before a test runs, so that texts, null flags and
// recorded lookups from an earlier test can't leak in. It wraps plain and parameterised fixtures
// alike; a derived class that overrides SetUp has to call this one.
template <class Base> class WithFakePlatform : public Base {
protected:
    void SetUp() override { exlog::test::reset_fake(); }
};

using LogRecordDisplay = WithFakePlatform<testing::Test>;

// ---------------------------------------------------------------------------
// Whole records

struct FullTextRow {
    const char *name;
    LogRecordFields fields;
    // The whole expected output, including the single space after the last newline.
    const char *text;
};

// Found by GoogleTest through argument-dependent lookup. It prints the row's name in failure
// messages and test listings in place of a dump of the struct's bytes. The other PrintTo overloads
// serve the same purpose.
void PrintTo(const FullTextRow &row, std::ostream *os)
{
    *os << row.name;
}

// The rows differ in what they stress. With every bit set, the 8- and 16-bit numbers stay positive
// (65535, 255), the signed ones show -1, and ports stop at 64 although seven map bits lie above
// it. The layer 2 row has a full map and still lists no ports. Times are written in UTC.
const std::vector<FullTextRow> &full_text_rows()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const std::vector<FullTextRow> rows = {
        {"typical", typical_record(),
         "Device Id         : 17\n"
         "Device Name       : dev-17\n"
         "Device Error Code : 2f305(H)\n"
         "Device Error Type : errtype-3\n"
         "Device Error Name : deverr-193285\n"
         "Device Instance   : 3\n"
         "Sys Error         : syserr-2147745810\n"
         "Errtype           : NON-CATASTROPHIC\n"
         "PhyPortLayer      : layer-3\n"
         "Port(s) Affected  : 8-10, 12\n"
         "Error Description : link down on port 12\n"
         "DSAP              : 42\n"
         "UUID              : 1001\n"
         "Time              : Tue Nov 14 22:13:20 2023\n"
         "                    (5 usecs 1F(H) jiffies) \n"
         " "},
        {"all_zero", {},
         "Device Id         : 0\n"
         "Device Name       : dev-0\n"
         "Device Error Code : 0(H)\n"
         "Device Error Type : errtype-0\n"
         "Device Error Name : deverr-0\n"
         "Device Instance   : 0\n"
         "Sys Error         : syserr-0\n"
         "Errtype           : UNKNOWN\n"
         "PhyPortLayer      : layer-0\n"
         "Port(s) Affected  : \n"
         "Error Description : \n"
         "DSAP              : 0\n"
         "UUID              : 0\n"
         "Time              : Thu Jan  1 00:00:00 1970\n"
         "                    (0 usecs 0(H) jiffies) \n"
         " "},
        {"every_bit_set",
         {.syserr_code = 0xFFFFFFFF,
          .dev_id = 0xFFFF,
          .errtype = 0xFF,
          .dev_err_code = 0xFFFFFFFF,
          .phy_port_layer = 3,
          .port_bit_map = ~std::uint64_t{0},
          .dsap = -1,
          .uuid = -1,
          .description = "two\nlines\n",
          .jiffies = 0xFFFFFFFF,
          .in_use = 0xFF,
          .time_sec = -1,
          .time_usec = -1,
          .dev_inst = 0xFF},
         "Device Id         : 65535\n"
         "Device Name       : dev-65535\n"
         "Device Error Code : ffffffff(H)\n"
         "Device Error Type : errtype-15\n"
         "Device Error Name : deverr-4294967295\n"
         "Device Instance   : 255\n"
         "Sys Error         : syserr-4294967295\n"
         "Errtype           : UNKNOWN\n"
         "PhyPortLayer      : layer-3\n"
         "Port(s) Affected  : 8-64\n"
         "Error Description : two\n"
         "lines\n"
         "DSAP              : -1\n"
         "UUID              : -1\n"
         "Time              : Wed Dec 31 23:59:59 1969\n"
         "                    (-1 usecs FFFFFFFF(H) jiffies) \n"
         " "},
        {"layer_2_ports_ignored",
         {.syserr_code = 171,
          .dev_id = 0x0102,
          .errtype = 4,
          .dev_err_code = 0x00000A00,
          .phy_port_layer = 2,
          .port_bit_map = ~std::uint64_t{0},
          .dsap = 0x7FFFFFFF,
          .uuid = -2147483647 - 1,
          .description = "fan tray 2 removed",
          .jiffies = 0x00ABCDEF,
          .in_use = 1,
          .time_sec = -2147483647 - 1,
          .time_usec = 999999,
          .dev_inst = 200},
         "Device Id         : 258\n"
         "Device Name       : dev-258\n"
         "Device Error Code : a00(H)\n"
         "Device Error Type : errtype-10\n"
         "Device Error Name : deverr-2560\n"
         "Device Instance   : 200\n"
         "Sys Error         : syserr-171\n"
         "Errtype           : INFORMATIONAL\n"
         "PhyPortLayer      : layer-2\n"
         "Port(s) Affected  : \n"
         "Error Description : fan tray 2 removed\n"
         "DSAP              : 2147483647\n"
         "UUID              : -2147483648\n"
         "Time              : Fri Dec 13 20:45:52 1901\n"
         "                    (999999 usecs ABCDEF(H) jiffies) \n"
         " "},
    };
    return rows;
}

using FullText = WithFakePlatform<testing::TestWithParam<FullTextRow>>;

// Compares the complete text, so a changed blank, an extra line or a lost final space fails here
// even where the tests of single lines would not notice.
TEST_P(FullText, PrintsTheFifteenLinesExactly)
{
    EXPECT_EQ(render(GetParam().fields), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Records, FullText, testing::ValuesIn(full_text_rows()),
                         [](const testing::TestParamInfo<FullTextRow> &info) { return info.param.name; });

// The printed text can't show a lookup that is repeated or made out of order, so the double's
// record of calls is compared as a whole. The keys are decimal: 0x80040012 appears as 2147745810
// and 0x0002F305 as 193285.
TEST_F(LogRecordDisplay, AsksEachServiceOnceInLineOrderWithTheRecordsKeys)
{
    // The output is dropped on purpose; the call is made for the lookups it leaves in the double.
    render(typical_record());
    const std::vector<std::string> expected = {
        "lc_get_dev_name(17)",    "get_err_type_str(3)",         "deverrcode_to_str(193285)",
        "syserr2str(2147745810)", "lc_get_portphylayer_name(3)",
    };
    EXPECT_EQ(fake().lookups, expected);
}

// ---------------------------------------------------------------------------
// Port map of line 10

struct PortRow {
    const char *name;
    // Layer 3 is the value for which the map is listed; the rows with 0, 2, 4 and 255 expect an
    // empty list whatever the map holds.
    std::uint8_t layer;
    std::uint64_t map; // bytes 12 to 19 of the record
    const char *list;
};

void PrintTo(const PortRow &row, std::ostream *os)
{
    *os << row.name;
}

// Bit n stands for port n + 8. Byte 19 is the lowest byte, so 0x05 there sets bits 0 and 2 and
// lists "8, 10". Byte 12 is the highest: its lowest bit is bit 56, port 64, and the seven bits
// above that name no port, which is why 0xFE in byte 12 gives an empty list.
const PortRow port_rows[] = {
    {"layer_0_all_bits", 0, ~std::uint64_t{0}, ""},
    {"layer_2_all_bits", 2, ~std::uint64_t{0}, ""},
    {"layer_4_all_bits", 4, ~std::uint64_t{0}, ""},
    {"layer_255_all_bits", 255, ~std::uint64_t{0}, ""},
    {"layer_3_no_bits", 3, 0, ""},
    {"bit_0_is_port_8", 3, 0x01, "8"},
    {"byte_19_0x07", 3, 0x07, "8-10"},
    {"byte_19_0x05", 3, 0x05, "8, 10"},
    {"byte_12_0xFE_stands_for_no_port", 3, 0xFE00000000000000, ""},
    {"byte_12_0x01_is_port_64", 3, 0x0100000000000000, "64"},
    {"bits_0_to_56", 3, 0x01FFFFFFFFFFFFFF, "8-64"},
    {"all_bits", 3, ~std::uint64_t{0}, "8-64"},
    // Bits 24 and 25 are ports 32 and 33: the low word's top bits move into
    // the high word.
    {"bit_24_is_port_32", 3, 0x0000000001000000, "32"},
    {"bit_25_is_port_33", 3, 0x0000000002000000, "33"},
    {"ports_32_33_one_run", 3, 0x0000000003000000, "32-33"},
};

using PortMap = WithFakePlatform<testing::TestWithParam<PortRow>>;

// The record is zero apart from the layer and the map, so the list can depend on nothing else that
// the row sets.
TEST_P(PortMap, ListsThePortsOfLayer3Only)
{
    const PortRow &row = GetParam();
    const std::string out = render(record_where([&row](LogRecordFields &f) {
        f.phy_port_layer = row.layer;
        f.port_bit_map = row.map;
    }));
    EXPECT_EQ(value_of(out, "Port(s) Affected"), row.list);
}

INSTANTIATE_TEST_SUITE_P(Rows, PortMap, testing::ValuesIn(port_rows),
                         [](const testing::TestParamInfo<PortRow> &info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Errtype of line 8

struct ErrtypeRow {
    std::uint8_t errtype;
    const char *text;
};

// The conversion to int makes the stream print a number; a std::uint8_t would be written as a
// character.
void PrintTo(const ErrtypeRow &row, std::ostream *os)
{
    *os << int{row.errtype};
}

// Codes 1 to 4 have texts of their own. Besides 0 and the first values past the range, 9 and 129
// are here because they share their low bits with 1: a lookup that masked the code would show
// CATASTROPHIC for them.
const ErrtypeRow errtype_rows[] = {
    {0, "UNKNOWN"},       {1, "CATASTROPHIC"}, {2, "NON-CATASTROPHIC"}, {3, "WARNING"},
    {4, "INFORMATIONAL"}, {5, "UNKNOWN"},      {6, "UNKNOWN"},          {9, "UNKNOWN"},
    {129, "UNKNOWN"},     {255, "UNKNOWN"},
};

using Errtype = WithFakePlatform<testing::TestWithParam<ErrtypeRow>>;

TEST_P(Errtype, ShowsTheTextOfTheCode)
{
    const std::uint8_t errtype = GetParam().errtype;
    const std::string out = render(record_where([errtype](LogRecordFields &f) { f.errtype = errtype; }));
    EXPECT_EQ(value_of(out, "Errtype"), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Rows, Errtype, testing::ValuesIn(errtype_rows),
                         [](const testing::TestParamInfo<ErrtypeRow> &info) {
                             // These rows have no name member, so the test name is made from the
                             // code. GoogleTest needs the names within a suite to be unique, which
                             // holds as long as no code is listed twice.
                             return "errtype_" + std::to_string(info.param.errtype);
                         });

// ---------------------------------------------------------------------------
// dev_err_code: line 3 and the keys of lines 4 and 5

struct DevErrCodeRow {
    const char *name;
    std::uint32_t code;
    // The low nibble of the code's third byte, which is byte 9 of the record: (code >> 8) & 0xF.
    int error_type_index;
    const char *hex;
};

void PrintTo(const DevErrCodeRow &row, std::ostream *os)
{
    *os << row.name;
}

// In 0x1234F056 the third byte is 0xF0, whose low nibble gives index 0 although the high one is
// 15. In 0xFFFF0AFF it is 0x0A, so the index is 10 while the bytes around it are all ones.
const DevErrCodeRow dev_err_code_rows[] = {
    {"bytes_00_00_F3_00", 0x0000F300, 3, "f300(H)"},
    {"all_bits", 0xFFFFFFFF, 15, "ffffffff(H)"},
    {"zero", 0, 0, "0(H)"},
    {"high_nibble_of_byte_9_ignored", 0x1234F056, 0, "1234f056(H)"},
    {"index_from_byte_9_only", 0xFFFF0AFF, 10, "ffff0aff(H)"},
};

using DevErrCode = WithFakePlatform<testing::TestWithParam<DevErrCodeRow>>;

TEST_P(DevErrCode, ShowsLowerCaseHexAndTakesTheIndexFromByte9)
{
    const DevErrCodeRow &row = GetParam();
    const std::string out = render(record_where([&row](LogRecordFields &f) { f.dev_err_code = row.code; }));
    EXPECT_EQ(value_of(out, "Device Error Code"), row.hex);
    EXPECT_EQ(value_of(out, "Device Error Type"), "errtype-" + std::to_string(row.error_type_index));
    EXPECT_EQ(value_of(out, "Device Error Name"), "deverr-" + std::to_string(row.code));
    // Entry 0 is the device name lookup, so the two calls of interest are entries 1 and 2. The
    // assertion stops the test before an index beyond the end of a shorter list.
    ASSERT_GE(fake().lookups.size(), 3U);
    EXPECT_EQ(fake().lookups[1], "get_err_type_str(" + std::to_string(row.error_type_index) + ")");
    EXPECT_EQ(fake().lookups[2], "deverrcode_to_str(" + std::to_string(row.code) + ")");
}

INSTANTIATE_TEST_SUITE_P(Rows, DevErrCode, testing::ValuesIn(dev_err_code_rows),
                         [](const testing::TestParamInfo<DevErrCodeRow> &info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Decimal fields: signed 32-bit ones may be negative, 8- and 16-bit ones never

struct NumberRow {
    const char *name;
    LogRecordFields fields;
    const char *label;
    const char *value;
};

void PrintTo(const NumberRow &row, std::ostream *os)
{
    *os << row.name;
}

// The values have the top bit of their field set, where a wrong signedness shows. Read as signed,
// dev_id 0xFFFE would print -2 and dev_inst 200 would print -56. The lowest 32-bit number is
// written as -2147483647 - 1 because 2147483648 doesn't fit an int.
const std::vector<NumberRow> &number_rows()
{
    static const std::vector<NumberRow> rows = {
        {"dsap_all_bits", record_where([](LogRecordFields &f) { f.dsap = -1; }), "DSAP", "-1"},
        {"uuid_top_bit", record_where([](LogRecordFields &f) { f.uuid = -2147483647 - 1; }), "UUID", "-2147483648"},
        {"dev_id_0xFFFE", record_where([](LogRecordFields &f) { f.dev_id = 0xFFFE; }), "Device Id", "65534"},
        {"dev_id_0x8000", record_where([](LogRecordFields &f) { f.dev_id = 0x8000; }), "Device Id", "32768"},
        {"dev_inst_200", record_where([](LogRecordFields &f) { f.dev_inst = 200; }), "Device Instance", "200"},
    };
    return rows;
}

using Number = WithFakePlatform<testing::TestWithParam<NumberRow>>;

// Renders the row's record and checks the one line that its label names.
TEST_P(Number, PrintsTheFieldInDecimal)
{
    EXPECT_EQ(value_of(render(GetParam().fields), GetParam().label), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Rows, Number, testing::ValuesIn(number_rows()),
                         [](const testing::TestParamInfo<NumberRow> &info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Lines 14 and 15, and the space that opens whatever is printed next

struct TimeRow {
    const char *name;
    std::int32_t time_sec;
    std::int32_t time_usec;
    std::uint32_t jiffies;
    const char *tail; // the output from line 14 to its end
};

void PrintTo(const TimeRow &row, std::ostream *os)
{
    *os << row.name;
}

const TimeRow time_rows[] = {
    {"epoch", 0, 5, 0x1F,
     "Time              : Thu Jan  1 00:00:00 1970\n"
     "                    (5 usecs 1F(H) jiffies) \n"
     " "},
    {"top_bit_only_is_1901", -2147483647 - 1, 0, 0,
     "Time              : Fri Dec 13 20:45:52 1901\n"
     "                    (0 usecs 0(H) jiffies) \n"
     " "},
    {"all_bits_is_a_second_before_1970", -1, -1, 0xAB,
     "Time              : Wed Dec 31 23:59:59 1969\n"
     "                    (-1 usecs AB(H) jiffies) \n"
     " "},
    {"latest_32_bit_second", 0x7FFFFFFF, 999999, 0xDEADBEEF,
     "Time              : Tue Jan 19 03:14:07 2038\n"
     "                    (999999 usecs DEADBEEF(H) jiffies) \n"
     " "},
};

using Time = WithFakePlatform<testing::TestWithParam<TimeRow>>;

// Compares the end of the output, not one line, since the second time line has no label that
// value_of could look for.
TEST_P(Time, EndsWithTheTimeTheMicrosecondsAndTheJiffies)
{
    const TimeRow &row = GetParam();
    const std::string out = render(record_where([&row](LogRecordFields &f) {
        f.jiffies = row.jiffies;
        f.time_sec = row.time_sec;
        f.time_usec = row.time_usec;
    }));
    const std::string tail = row.tail;
    // Guards the subtraction below: with an output shorter than the tail, the unsigned start
    // position would wrap around.
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
}

INSTANTIATE_TEST_SUITE_P(Rows, Time, testing::ValuesIn(time_rows),
                         [](const testing::TestParamInfo<TimeRow> &info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Description of line 11

struct DescriptionRow {
    const char *name;
    std::string bytes; // the raw field, padded with NULs by the encoder
    std::string shown;
};

void PrintTo(const DescriptionRow &row, std::ostream *os)
{
    *os << row.name;
}

// The cases turn on the 128-byte field. 127 characters and a newline fill it with no NUL, and the
// newline still goes; 128 characters fill it and all are shown. In "\0xyz\n" the text has ended
// before the newline is reached. Using two letters for the full row makes it plain which half is
// missing if one is lost.
const std::vector<DescriptionRow> &description_rows()
{
    using namespace std::string_literals;
    // The s suffix keeps the bytes after an embedded NUL. Built from a plain literal, "ab\0cd"
    // would be two characters long and the row would test nothing beyond the NUL.
    static const std::vector<DescriptionRow> rows = {
        {"plain", "abc", "abc"},
        {"one_newline_removed", "abc\n", "abc"},
        {"second_newline_stays", "abc\n\n", "abc\n"},
        {"inner_newline_stays", "a\nb", "a\nb"},
        {"only_a_newline", "\n", ""},
        {"empty", "", ""},
        {"first_byte_nul", "\0xyz\n"s, ""},
        {"ends_at_first_nul", "ab\0cd"s, "ab"},
        {"127_characters_and_a_newline", std::string(127, 'd') + "\n", std::string(127, 'd')},
        {"127_characters_and_a_nul", std::string(127, 'e'), std::string(127, 'e')},
        {"128_characters_without_a_nul", std::string(64, 'f') + std::string(64, 'g'),
         std::string(64, 'f') + std::string(64, 'g')},
    };
    return rows;
}

using Description = WithFakePlatform<testing::TestWithParam<DescriptionRow>>;

// Uses description_of, since value_of would stop at the first newline and cut rows such as "a\nb".
TEST_P(Description, ShowsTheTextUpToItsEndWithoutOneTrailingNewline)
{
    // jiffies follows the field: printable bytes there would show should
    // the copy run past the field's 128 bytes.
    const std::string out = render(record_where([](LogRecordFields &f) {
        f.description = GetParam().bytes;
        f.jiffies = 0x41424344;
    }));
    EXPECT_EQ(description_of(out), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Rows, Description, testing::ValuesIn(description_rows()),
                         [](const testing::TestParamInfo<DescriptionRow> &info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Catalogue texts: null ones and long ones

struct NullCatalogueRow {
    const char *name;
    // A pointer to the double's flag, so that one test body can switch off any of the three
    // catalogues.
    bool exlog::test::FakePlatform::*null_flag;
    const char *label;
};

void PrintTo(const NullCatalogueRow &row, std::ostream *os)
{
    *os << row.name;
}

const NullCatalogueRow null_catalogue_rows[] = {
    {"error_type", &exlog::test::FakePlatform::err_type_null, "Device Error Type"},
    {"error_name", &exlog::test::FakePlatform::deverr_null, "Device Error Name"},
    {"system_error", &exlog::test::FakePlatform::syserr_null, "Sys Error"},
};

using NullCatalogue = WithFakePlatform<testing::TestWithParam<NullCatalogueRow>>;

// A null text has to leave the label and the line's newline in place. The count of 15 newlines
// shows that no line was lost or split, and the UUID shows that later lines keep their values.
TEST_P(NullCatalogue, KeepsTheLineWithAnEmptyValue)
{
    // The member access and the call bind tighter than .*, so this reads as
    // fake().*(GetParam().null_flag) without the parentheses.
    fake().*GetParam().null_flag = true;
    const std::string out = render(typical_record());
    EXPECT_EQ(value_of(out, GetParam().label), "");
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 15);
    EXPECT_EQ(value_of(out, "UUID"), "1001");
}

INSTANTIATE_TEST_SUITE_P(Rows, NullCatalogue, testing::ValuesIn(null_catalogue_rows),
                         [](const testing::TestParamInfo<NullCatalogueRow> &info) { return info.param.name; });

enum class Catalogue { error_type, error_name, system_error };

// For a text that fits, `shown` equals `length`; otherwise it is the number of leading characters
// that are kept.
struct LongCatalogueRow {
    const char *name;
    Catalogue catalogue;
    std::size_t length; // of the catalogue's text
    std::size_t shown;  // characters on the line
};

void PrintTo(const LongCatalogueRow &row, std::ostream *os)
{
    *os << row.name;
}

// The error type keeps at most 31 characters and the error name at most 127, and each limit is
// tried at its exact value and beyond. The system error text isn't shortened, so 300 characters
// appear in full.
const LongCatalogueRow long_catalogue_rows[] = {
    {"error_type_31_whole", Catalogue::error_type, 31, 31},
    {"error_type_40_cut_to_31", Catalogue::error_type, 40, 31},
    {"error_name_127_whole", Catalogue::error_name, 127, 127},
    {"error_name_200_cut_to_127", Catalogue::error_name, 200, 127},
    {"error_name_300_cut_to_127", Catalogue::error_name, 300, 127},
    {"system_error_300_whole", Catalogue::system_error, 300, 300},
};

// A text whose every position is told apart by its neighbours.
std::string catalogue_text(std::size_t length)
{
    // The alphabet repeats every 26 characters: position 25 is Z and position 26 is A again. A
    // copy that starts too late or drops a character in the middle therefore differs from the
    // expected prefix.
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
        text += static_cast<char>('A' + i % 26);
    return text;
}

using LongCatalogue = WithFakePlatform<testing::TestWithParam<LongCatalogueRow>>;

// Installs the long text in the catalogue that the row names and expects its first `shown`
// characters. For 40 characters cut to 31, the line ends in E, the letter at position 30.
TEST_P(LongCatalogue, CutsTheCopiedTextsToTheirLimits)
{
    const LongCatalogueRow &row = GetParam();
    const std::string text = catalogue_text(row.length);
    const char *label = "";
    switch (row.catalogue) {
    case Catalogue::error_type:
        // The text is captured by value because the function stays in the double after this test
        // returns, until the next reset. A reference to the local string would be left dangling by
        // then.
        fake().err_type_text = [text](std::int32_t) { return text; };
        label = "Device Error Type";
        break;
    case Catalogue::error_name:
        fake().deverr_text = [text](std::uint32_t) { return text; };
        label = "Device Error Name";
        break;
    case Catalogue::system_error:
        fake().syserr_text = [text](std::uint32_t) { return text; };
        label = "Sys Error";
        break;
    }
    EXPECT_EQ(value_of(render(typical_record()), label), text.substr(0, row.shown));
}

INSTANTIATE_TEST_SUITE_P(Rows, LongCatalogue, testing::ValuesIn(long_catalogue_rows),
                         [](const testing::TestParamInfo<LongCatalogueRow> &info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Line-card names of lines 2 and 9

struct NameRow {
    const char *name;
    const char *device_name; // null: the service writes nothing
    const char *layer_name;  // null: the service writes nothing
};

void PrintTo(const NameRow &row, std::ostream *os)
{
    *os << row.name;
}

// 79 characters, so the service writes 80 bytes with the terminator. It is defined above the rows
// that take its c_str(), because objects of one file are initialised in order, and it is const so
// that those pointers stay valid.
const std::string longest_name(79, 'n');

// The rows where one service writes and the other doesn't show text carried over from one name to
// the other: a layer line repeating "LC3/ASIC0" would fail.
const NameRow name_rows[] = {
    {"both_written", "LC3/ASIC0", "OC-192"},
    {"layer_writes_nothing", "LC3/ASIC0", nullptr},
    {"device_writes_nothing", nullptr, "OC-192"},
    {"neither_writes", nullptr, nullptr},
    {"longest_names", longest_name.c_str(), longest_name.c_str()},
};

using LineCardName = WithFakePlatform<testing::TestWithParam<NameRow>>;

// A service that leaves the buffer alone has to give an empty value, not the buffer's earlier
// contents.
TEST_P(LineCardName, ShowsWhatTheServiceWroteAndNothingLeftOver)
{
    const NameRow &row = GetParam();
    // Makes a service that copies the name with its terminator, or leaves the buffer untouched
    // when the name is null.
    auto writer = [](const char *name) {
        return [name](std::int32_t, char *buf) {
            if (name != nullptr)
                std::memcpy(buf, name, std::strlen(name) + 1);
        };
    };
    fake().dev_name = writer(row.device_name);
    fake().layer_name = writer(row.layer_name);
    const std::string out = render(typical_record());
    EXPECT_EQ(value_of(out, "Device Name"), row.device_name ? row.device_name : "");
    EXPECT_EQ(value_of(out, "PhyPortLayer"), row.layer_name ? row.layer_name : "");
}

INSTANTIATE_TEST_SUITE_P(Rows, LineCardName, testing::ValuesIn(name_rows),
                         [](const testing::TestParamInfo<NameRow> &info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Bytes the renderer does not show

TEST_F(LogRecordDisplay, InUseAndTailDoNotChangeTheOutput)
{
    // The expected text is taken once from the typical record, and 16 combinations of in_use and
    // tail byte are then held against it. The tail values include a newline and a printable
    // letter, which would be easy to see in the output.
    LogRecordFields fields = typical_record();
    const std::string expected = render(fields);
    for (std::uint8_t in_use : {0, 1, 2, 0xFF}) {
        for (unsigned char tail : {0x00, 0x0A, 0x41, 0xFF}) {
            fields.in_use = in_use;
            LogRecordBytes bytes = encode(fields);
            // The tail is overwritten after encoding, in the finished bytes, as the fields offer
            // no way to set it here.
            std::memset(bytes.data() + exlog::log_record::tail_offset, tail, exlog::log_record::tail_size);
            EXPECT_EQ(render(bytes.data()), expected) << "in_use " << int{in_use} << ", tail 0x" << std::hex
                                                      << int{tail};
        }
    }
}

// ---------------------------------------------------------------------------
// Where the record lies in memory

TEST(BigEndianReaders, GiveTheSameValueAtEveryAlignment)
{
    const unsigned char value[8] = {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};
    // Aligned to 8, so `offset` is the misalignment itself. The largest offset, 7, plus 8 bytes of
    // value stays within the 16.
    alignas(8) unsigned char buffer[16] = {};
    for (std::size_t offset = 0; offset < 8; ++offset) {
        SCOPED_TRACE(testing::Message() << "offset " << offset);
        std::memset(buffer, 0, sizeof buffer);
        std::memcpy(buffer + offset, value, sizeof value);
        const unsigned char *p = buffer + offset;
        EXPECT_EQ(exlog::be16(p), 0xFEDCU);
        EXPECT_EQ(exlog::be32(p), 0xFEDCBA98U);
        EXPECT_EQ(exlog::be64(p), 0xFEDCBA9876543210U);
        EXPECT_EQ(exlog::read(p, exlog::BeField<std::int32_t>{0}), -19088744);
        EXPECT_EQ(exlog::read(p, exlog::BeField<std::int16_t>{0}), -292);
        EXPECT_EQ(exlog::read(p, exlog::BeField<std::uint32_t>{4}), 0x76543210U);
    }
}

TEST(BigEndianReaders, ReadTheRecordsFieldsAtAnOddAddress)
{
    const LogRecordBytes bytes = encode(typical_record());
    // One byte longer than a record and aligned to 8, so that a record starting at buffer + 1 lies
    // at an odd address and still fits.
    alignas(8) unsigned char buffer[exlog::log_record::size + 1];
    std::memcpy(buffer + 1, bytes.data(), bytes.size());
    const unsigned char *record = buffer + 1;
    using namespace exlog::log_record;
    EXPECT_EQ(exlog::read(record, syserr_code), 0x80040012U);
    EXPECT_EQ(exlog::read(record, dev_id), 17);
    EXPECT_EQ(exlog::read(record, dev_err_code), 0x0002F305U);
    EXPECT_EQ(exlog::read(record, port_bit_map), 0x17U);
    EXPECT_EQ(exlog::read(record, dsap), 42);
    EXPECT_EQ(exlog::read(record, uuid), 1001);
    EXPECT_EQ(exlog::read(record, jiffies), 0x1FU);
    EXPECT_EQ(exlog::read(record, time_sec), 1700000000);
    EXPECT_EQ(exlog::read(record, time_usec), 5);
}

// Every multi-byte field set, and a description that fills its field.
LogRecordFields record_with_every_field_full()
{
    // Starts from the typical record so that the layer stays 3 and the port map is shown. The
    // description has no NUL within its 128 bytes, so its end is found from the size of the field.
    LogRecordFields fields = typical_record();
    fields.syserr_code = 0xC0DE0001;
    fields.dev_id = 0xABCD;
    fields.dev_err_code = 0x12345678;
    fields.port_bit_map = 0x0123456789ABCDEF;
    fields.dsap = -123456789;
    fields.uuid = 0x5A5A5A5A;
    fields.description = std::string(128, 'z');
    fields.jiffies = 0x89ABCDEF;
    fields.time_sec = -987654321;
    fields.time_usec = 123456;
    fields.dev_inst = 0xEE;
    return fields;
}

// The text from the encoder's own array is the reference, and the same bytes are then shown from
// offsets 1 to 7.
TEST_F(LogRecordDisplay, RendersTheSameAtEveryAlignment)
{
    const LogRecordBytes bytes = encode(record_with_every_field_full());
    const std::string expected = render(bytes.data());
    alignas(8) unsigned char buffer[exlog::log_record::size + 8];
    for (std::size_t offset = 1; offset < 8; ++offset) {
        // Fills the surroundings with 0xFF, so that a read outside the record meets something
        // other than helpful zeros.
        std::memset(buffer, 0xFF, sizeof buffer);
        std::memcpy(buffer + offset, bytes.data(), bytes.size());
        EXPECT_EQ(render(buffer + offset), expected) << "record at offset " << offset;
    }
}

// A page followed by one that cannot be read: a read of byte 170 or beyond
// of a record placed at the end of the first page stops the test.
class PageEnd : public LogRecordDisplay {
protected:
    void SetUp() override
    {
        // Overriding SetUp hides the one in the base, so the reset of the double has to be called
        // by hand.
        LogRecordDisplay::SetUp();
        page_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        void *p = mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(p, MAP_FAILED);
        // Set only after the check for MAP_FAILED. GoogleTest runs TearDown even when SetUp fails,
        // and the null pointer then tells it that there is nothing to unmap.
        pages_ = static_cast<unsigned char *>(p);
        ASSERT_EQ(mprotect(pages_ + page_, page_, PROT_NONE), 0);
    }
    void TearDown() override
    {
        if (pages_ != nullptr)
            munmap(pages_, 2 * page_);
    }

    // The first bytes of the record, ending where the unreadable page begins.
    const unsigned char *place(const LogRecordBytes &bytes)
    {
        // The record starts read_size bytes before the page boundary, so its last readable byte is
        // the last byte of the first page. Copying more than read_size would write into the
        // protected page. A later call overwrites the same place.
        unsigned char *record = pages_ + page_ - exlog::log_record::read_size;
        std::memcpy(record, bytes.data(), exlog::log_record::read_size);
        return record;
    }

    // The system's page size in bytes; the mapping is twice as long.
    std::size_t page_ = 0;
    unsigned char *pages_ = nullptr;
};

// Each record is shown once from its full array and once from the page's end. Equal texts mean
// that the bytes left out at the end aren't needed; a read past the boundary would end the process
// with a signal.
TEST_F(PageEnd, ReadsNothingBeyondByte169)
{
    EXPECT_EQ(exlog::log_record::read_size, 170U);
    for (const LogRecordFields &fields : {record_with_every_field_full(), typical_record(), LogRecordFields{}}) {
        const LogRecordBytes bytes = encode(fields);
        const std::string expected = render(bytes.data());
        EXPECT_EQ(render(place(bytes)), expected);
    }
}

} // namespace
