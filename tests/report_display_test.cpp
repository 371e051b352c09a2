// display_one_exception_report: every line byte for byte, the 512-port list
// over the unaligned map at offset 17, the in-band list, the texts of the
// platform, and reads that stay inside the report's 232 bytes.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "exceptionlog.h"
#include "fake_platform.h"
#include "record/record_encoder.h"
#include "stdout_capture.h"

namespace {

using exlog::test::capture_stdout;
using exlog::test::fake;

// Renders 232-byte exception reports through display_one_exception_report, captures what goes to
// stdout and compares the text byte for byte. Reports are built in two ways: raw bytes at literal
// offsets, which check the layout itself, and the shared encoder, which is handier for port sets.
// Single-field and port tests start from the text of an all-zero report and replace just the
// values they expect to differ, so a change on another line also fails. Names come from a shared
// fake platform that the fixtures reset before each test, and some tests also compare its log of
// lookups. The last tests place reports against inaccessible pages and at an odd address.
constexpr std::size_t report_size = 232;

// A report written at literal offsets, so that a wrong offset in the shared
// layout cannot hide behind an encoder that reads the same layout.
struct RawReport {
    // Starts as zeros, so bytes a test leaves alone render as in the zero report, and a shorter
    // description is ended by the zero after it.
    std::array<unsigned char, report_size> bytes{};

    // Copies the values as they stand, so multi-byte numbers are given most significant byte
    // first. There is no bounds check: offset plus the number of values must stay within 232. The
    // returned reference allows chaining on a temporary, which is fine as long as the result is
    // copied into a named RawReport in the same expression.
    RawReport &put(std::size_t offset, const std::vector<unsigned char> &values)
    {
        std::copy(values.begin(), values.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
        return *this;
    }
    // Both ends are inclusive: fill(17, 80, v) sets 80 - 17 + 1 = 64 bytes, the whole port map.
    RawReport &fill(std::size_t first, std::size_t last, unsigned char value)
    {
        // The + 1 turns the inclusive last index into the past-the-end iterator that std::fill
        // expects.
        std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(first),
                  bytes.begin() + static_cast<std::ptrdiff_t>(last) + 1, value);
        return *this;
    }
    // Writes the characters without a terminating NUL. The text ends only because the bytes after
    // it are still zero, or because it fills the field.
    RawReport &text(std::size_t offset, const std::string &s)
    {
        return put(offset, std::vector<unsigned char>(s.begin(), s.end()));
    }
};

// Goes through the real stdout, as the function under test prints and returns no text. The pointer
// must stay readable for 232 bytes until the call returns.
std::string render(const unsigned char *report)
{
    return capture_stdout([report] { display_one_exception_report(report); });
}

// What the fake platform prints for an all-zero report.
const std::string zero_report_text = "UUID              : 0\n"
                                     "Device Id         : 0\n"
                                     "Device Name       : dev-0\n"
                                     "Device Inst       : 0\n"
                                     "Exception Type    : CATASTROPHIC\n"
                                     "Error Type        : HW\n"
                                     "Dev Error Code    : 0\n"
                                     "Syserr Code       : 0\n"
                                     "Syserr String     : syserr-0\n"
                                     "PhyPortLayer      : layer-0\n"
                                     "Port(s) Affected  : none\n"
                                     "Inband port(s)    : \n"
                                     "Error Description : \n"
                                     "Time              : Thu Jan  1 00:00:00 1970\n"
                                     ", 0 usec\n";

// The labels must match the printed ones to the last padding space, because with_values looks for
// the whole prefix and puts the new value straight after it.
constexpr const char *ports_label = "Port(s) Affected  : ";
constexpr const char *inband_label = "Inband port(s)    : ";
constexpr const char *description_label = "Error Description : ";
constexpr const char *time_label = "Time              : ";
constexpr const char *usec_line = ", "; // the second line of the time

using Changes = std::vector<std::pair<std::string, std::string>>;

// text with the value of each labelled line (from the label to the line's
// end) replaced.
std::string with_values(std::string text, const Changes &changes)
{
    // Changes are applied one after another to the same text, so a later label is searched for in
    // text that already holds the earlier values.
    for (const auto &[label, value] : changes) {
        std::size_t at = 0;
        // The first line has no newline before it, so its label is compared at position 0; the
        // other labels are searched for with a leading newline.
        if (text.compare(0, label.size(), label) != 0) {
            // The newline ties the match to the start of a line. Without it the label ", " could
            // match inside an in-band value such as "1, 3" instead of the microseconds line.
            at = text.find("\n" + label);
            // Steps over the newline that was part of the search, so that at points to the label
            // itself.
            if (at != std::string::npos)
                ++at;
        }
        if (at == std::string::npos) {
            // ADD_FAILURE marks the test as failed and carries on. The fatal assertions return
            // without a value, so they cannot be used in a function that returns a string.
            ADD_FAILURE() << "no line starts with \"" << label << '"';
            continue;
        }
        const std::size_t begin = at + label.size();
        // The count stops just before the newline, so the line break survives. An empty old value
        // gives a count of 0 and the new one is simply inserted; a value with its own newline adds
        // a line.
        text.replace(begin, text.find('\n', begin) - begin, value);
    }
    return text;
}

// Works on a copy, since with_values takes its text by value; the shared zero text stays unchanged
// for other tests.
std::string zero_report_with(const Changes &changes)
{
    return with_values(zero_report_text, changes);
}

// A text of the 512-port list: items for ports first, first + step, ...
// up to last, each a run of `run` ports.
std::string port_list(int first, int last, int step, int run)
{
    std::string list;
    for (int p = first; p <= last; p += step) {
        if (!list.empty())
            list += ',';
        list += std::to_string(p);
        // A run of one port is written as a bare number; for longer runs the end is p + run - 1,
        // so p = 4 with run = 2 gives "4-5".
        if (run > 1)
            list += '-' + std::to_string(p + run - 1);
    }
    return list;
}

class ReportDisplay : public testing::Test {
protected:
    // The fake is one shared object. Overrides and recorded lookups from an earlier test would
    // otherwise show up in this one's names and in its lookup list.
    void SetUp() override { exlog::test::reset_fake(); }
};

// Base of the table-driven suites. Each table derives its own class from it, because TEST_P and
// its instantiation are tied together by the fixture's name.
template <class Row> class ReportRows : public testing::TestWithParam<Row> {
protected:
    void SetUp() override { exlog::test::reset_fake(); }
};

// Names each case after its row instead of its index. GoogleTest accepts only letters, digits and
// underscores here and needs the names to be unique within a suite.
template <class Row> std::string row_name(const testing::TestParamInfo<Row> &info)
{
    return info.param.name;
}

// --- Whole reports ---------------------------------------------------------

TEST_F(ReportDisplay, ZeroReportPrintsFourteenFieldsOnFifteenLines)
{
    const RawReport report;
    EXPECT_EQ(render(report.bytes.data()), zero_report_text);
    // The order matters too: device name, system error, then port layer, which is the order of
    // their lines. The extra parentheses keep the commas in the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(fake().lookups, (std::vector<std::string>{"lc_get_dev_name(0)", "syserr2str(0)",
                                                         "lc_get_portphylayer_name(0)"}));
}

// Gives each field a different value with distinct bytes where it is wider than one, so swapped
// fields or a wrong byte order change the text. The map bits are spread over words 0, 1 and 7:
// ports 64 and 65 lie at offsets 17 and 32 yet must print as one run.
RawReport representative_report()
{
    RawReport r;
    r.put(0, {0x01, 0x02, 0x03, 0x04})  // uuid 16909060
        .put(4, {0x12, 0x34})           // dev_id 4660
        .put(6, {0x01, 0x02})           // dev_inst 258
        .put(8, {4})                    // exception_type RESET_REPLAY_ALL_CFG
        .put(9, {1})                    // error_type SW
        .put(10, {200})                 // dev_err_code
        .put(11, {0xEE})                // the gap, never read
        .put(12, {0x40, 0x01, 0x00, 0x2A}) // syserr_code 0x4001002a
        .put(16, {7})                   // phy_port_layer
        .put(24, {0x17})                // ports 1, 2, 3, 5
        .put(17, {0x80})                // port 64, the top of word 0
        .put(32, {0x01})                // port 65, the bottom of word 1
        .put(73, {0x80})                // port 512
        .text(81, "link flap on port 3")
        .put(216, {0x65, 0x53, 0xF1, 0x00}) // 1700000000
        .put(220, {0x00, 0x03, 0xD0, 0x90}) // 250000
        .put(224, {0x80, 0, 0, 0, 0, 0, 0, 0x0D}); // in-band ports 1, 3, 4, 64
    return r;
}

TEST_F(ReportDisplay, RepresentativeReportFromLiteralOffsets)
{
    // The system error code appears in two bases: 0x4001002a on its own line and 1073807402, the
    // same number, in the fake's text. The two lists also differ in form: a bare comma between
    // ports, a comma and a space between in-band ports.
    EXPECT_EQ(render(representative_report().bytes.data()),
              "UUID              : 16909060\n"
              "Device Id         : 4660\n"
              "Device Name       : dev-4660\n"
              "Device Inst       : 258\n"
              "Exception Type    : RESET_REPLAY_ALL_CFG\n"
              "Error Type        : SW\n"
              "Dev Error Code    : 200\n"
              "Syserr Code       : 0x4001002a\n"
              "Syserr String     : syserr-1073807402\n"
              "PhyPortLayer      : layer-7\n"
              "Port(s) Affected  : 1-3,5,64-65,512\n"
              "Inband port(s)    : 1, 3-4, 64\n"
              "Error Description : link flap on port 3\n"
              "Time              : Tue Nov 14 22:13:20 2023\n"
              ", 250000 usec\n");
    EXPECT_EQ(fake().lookups,
              (std::vector<std::string>{"lc_get_dev_name(4660)", "syserr2str(1073807402)",
                                        "lc_get_portphylayer_name(7)"}));
}

// Shows which fields are signed: uuid, seconds and microseconds print as -1, or one second before
// the epoch, while the 16-bit ids give 65535 and the error code 0xffffffff. The description holds
// no NUL, so only its field length of 135 (offsets 81 to 215) ends it. The std::string in the
// middle is what makes the + signs valid between literals.
const std::string all_bits_set_text = "UUID              : -1\n"
                                      "Device Id         : 65535\n"
                                      "Device Name       : dev-65535\n"
                                      "Device Inst       : 65535\n"
                                      "Exception Type    : UNKNOWN\n"
                                      "Error Type        : HW\n"
                                      "Dev Error Code    : 255\n"
                                      "Syserr Code       : 0xffffffff\n"
                                      "Syserr String     : syserr-4294967295\n"
                                      "PhyPortLayer      : layer-255\n"
                                      "Port(s) Affected  : 1-512\n"
                                      "Inband port(s)    : 1-64\n"
                                      "Error Description : " +
                                      std::string(135, '\xff') +
                                      "\n"
                                      "Time              : Wed Dec 31 23:59:59 1969\n"
                                      ", -1 usec\n";

TEST_F(ReportDisplay, ReportWithEveryBitSet)
{
    // The last index is inclusive, hence report_size - 1, which is 231.
    const RawReport report = RawReport{}.fill(0, report_size - 1, 0xFF);
    EXPECT_EQ(render(report.bytes.data()), all_bits_set_text);
    EXPECT_EQ(fake().lookups, (std::vector<std::string>{"lc_get_dev_name(65535)", "syserr2str(4294967295)",
                                                         "lc_get_portphylayer_name(255)"}));
}

TEST_F(ReportDisplay, EncodedReportWithPlatformTexts)
{
    // These overrides replace the numbered default names, so the test shows that the platform's
    // text is printed as given and not rebuilt from the number.
    fake().dev_name = [](std::int32_t, char *name) { std::strcpy(name, "LC-48x10GE"); };
    fake().layer_name = [](std::int32_t, char *name) { std::strcpy(name, "Ethernet"); };
    fake().syserr_text = [](std::uint32_t) { return std::string("no buffer space"); };

    exlog::codec::ReportFields fields;
    fields.uuid = -7;
    fields.dev_id = 310;
    fields.dev_inst = 2;
    fields.exception_type = 2;
    fields.error_type = 0;
    fields.dev_err_code = 17;
    fields.syserr_code = 0x69;
    fields.phy_port_layer = 3;
    // Ports 9 to 16 fill exactly one byte of the map and must come out as one run, while 200 and
    // 201 form a pair after the lone port 100.
    for (unsigned port : {9u, 10u, 11u, 12u, 13u, 14u, 15u, 16u, 100u, 200u, 201u})
        exlog::codec::add_report_port(fields.port_bit_map, port);
    fields.description = "parity error, queue 4";
    fields.time_sec = 86400;
    fields.time_usec = 7;
    // Bits 0 and 1 stand for ports 1 and 2, since in-band ports are numbered from 1.
    fields.inband_port_bit_map = 0x3;
    const auto report = exlog::codec::encode(fields);

    EXPECT_EQ(render(report.data()), "UUID              : -7\n"
                                     "Device Id         : 310\n"
                                     "Device Name       : LC-48x10GE\n"
                                     "Device Inst       : 2\n"
                                     "Exception Type    : TRANSIENT\n"
                                     "Error Type        : HW\n"
                                     "Dev Error Code    : 17\n"
                                     "Syserr Code       : 0x69\n"
                                     "Syserr String     : no buffer space\n"
                                     "PhyPortLayer      : Ethernet\n"
                                     "Port(s) Affected  : 9-16,100,200-201\n"
                                     "Inband port(s)    : 1-2\n"
                                     "Error Description : parity error, queue 4\n"
                                     "Time              : Fri Jan  2 00:00:00 1970\n"
                                     ", 7 usec\n");
    EXPECT_EQ(fake().lookups, (std::vector<std::string>{"lc_get_dev_name(310)", "syserr2str(105)",
                                                         "lc_get_portphylayer_name(3)"}));
}

// --- Single fields, each against the zero report ---------------------------

struct FieldRow {
    const char *name;
    // Counted from the start of the report, not from the start of a field, so a row can also aim
    // at the second half of a value.
    std::size_t offset;
    std::vector<unsigned char> bytes;
    // The lines that differ from the zero report. An empty list claims that the bytes change
    // nothing, as for the gap at offset 11.
    Changes changes;
};

// Takes a std::string so that a row can pass a length and keep embedded NULs:
// std::string("ab\0cd", 5) yields five bytes, where a plain literal would stop after "ab".
std::vector<unsigned char> chars(const std::string &s)
{
    return {s.begin(), s.end()};
}

class ReportField : public ReportRows<FieldRow> {};

// Compares the whole report, not just the changed line, so bytes that spill into a neighbouring
// field fail the row as well.
TEST_P(ReportField, ChangesOnlyItsLines)
{
    const FieldRow &row = GetParam();
    const RawReport report = RawReport{}.put(row.offset, row.bytes);
    EXPECT_EQ(render(report.bytes.data()), zero_report_with(row.changes));
}

// Rows probe the edges of each field. A lone high byte shows the byte order: 01 00 is 256, not 1.
// Exception types above 6 print UNKNOWN, and error types other than 1 print HW. For the full
// description, the four Z bytes after it land in the seconds as 0x5A5A5A5A = 1515870810, which is
// the date expected there. A microsecond value of 1000000 is printed as it is and not carried into
// the seconds.
INSTANTIATE_TEST_SUITE_P(
    Fields, ReportField,
    testing::Values(
        FieldRow{"uuid_all_bits", 0, {0xFF, 0xFF, 0xFF, 0xFF}, {{"UUID              : ", "-1"}}},
        FieldRow{"uuid_top_bit", 0, {0x80, 0, 0, 0}, {{"UUID              : ", "-2147483648"}}},
        FieldRow{"uuid_largest", 0, {0x7F, 0xFF, 0xFF, 0xFF}, {{"UUID              : ", "2147483647"}}},
        FieldRow{"uuid_low_byte", 0, {0, 0, 0, 0x01}, {{"UUID              : ", "1"}}},
        FieldRow{"dev_id_all_bits",
                 4,
                 {0xFF, 0xFF},
                 {{"Device Id         : ", "65535"}, {"Device Name       : ", "dev-65535"}}},
        FieldRow{"dev_id_high_byte",
                 4,
                 {0x01, 0x00},
                 {{"Device Id         : ", "256"}, {"Device Name       : ", "dev-256"}}},
        FieldRow{"dev_inst_all_bits", 6, {0xFF, 0xFF}, {{"Device Inst       : ", "65535"}}},
        FieldRow{"dev_inst_high_byte", 6, {0x01, 0x00}, {{"Device Inst       : ", "256"}}},
        FieldRow{"exception_type_0", 8, {0}, {{"Exception Type    : ", "CATASTROPHIC"}}},
        FieldRow{"exception_type_1", 8, {1}, {{"Exception Type    : ", "HARD_ERROR"}}},
        FieldRow{"exception_type_2", 8, {2}, {{"Exception Type    : ", "TRANSIENT"}}},
        FieldRow{"exception_type_3", 8, {3}, {{"Exception Type    : ", "RESETTABLE"}}},
        FieldRow{"exception_type_4", 8, {4}, {{"Exception Type    : ", "RESET_REPLAY_ALL_CFG"}}},
        FieldRow{"exception_type_5", 8, {5}, {{"Exception Type    : ", "DIAG_FAILURE"}}},
        FieldRow{"exception_type_6", 8, {6}, {{"Exception Type    : ", "WARNING"}}},
        FieldRow{"exception_type_7", 8, {7}, {{"Exception Type    : ", "UNKNOWN"}}},
        FieldRow{"exception_type_255", 8, {255}, {{"Exception Type    : ", "UNKNOWN"}}},
        FieldRow{"error_type_1", 9, {1}, {{"Error Type        : ", "SW"}}},
        FieldRow{"error_type_0", 9, {0}, {{"Error Type        : ", "HW"}}},
        FieldRow{"error_type_2", 9, {2}, {{"Error Type        : ", "HW"}}},
        FieldRow{"error_type_255", 9, {255}, {{"Error Type        : ", "HW"}}},
        FieldRow{"dev_err_code_255", 10, {255}, {{"Dev Error Code    : ", "255"}}},
        FieldRow{"gap_byte", 11, {0xFF}, {}},
        FieldRow{"syserr_code_255",
                 12,
                 {0, 0, 0, 0xFF},
                 {{"Syserr Code       : ", "0xff"}, {"Syserr String     : ", "syserr-255"}}},
        FieldRow{"syserr_code_171",
                 12,
                 {0, 0, 0, 0xAB},
                 {{"Syserr Code       : ", "0xab"}, {"Syserr String     : ", "syserr-171"}}},
        FieldRow{"syserr_code_byte_order",
                 12,
                 {0x12, 0x34, 0x56, 0x78},
                 {{"Syserr Code       : ", "0x12345678"}, {"Syserr String     : ", "syserr-305419896"}}},
        FieldRow{"phy_port_layer_255", 16, {255}, {{"PhyPortLayer      : ", "layer-255"}}},
        FieldRow{"inband_5", 224, {0, 0, 0, 0, 0, 0, 0, 0x05}, {{inband_label, "1, 3"}}},
        FieldRow{"inband_port_1", 231, {0x01}, {{inband_label, "1"}}},
        FieldRow{"inband_port_64", 224, {0x80}, {{inband_label, "64"}}},
        FieldRow{"inband_ports_32_33", 227, {0x01, 0x80}, {{inband_label, "32-33"}}},
        FieldRow{"inband_all", 224, std::vector<unsigned char>(8, 0xFF), {{inband_label, "1-64"}}},
        FieldRow{"description", 81, chars("fan tray 2 removed"), {{description_label, "fan tray 2 removed"}}},
        FieldRow{"description_ends_at_nul", 81, chars(std::string("ab\0cd", 5)), {{description_label, "ab"}}},
        FieldRow{"description_empty_before_text", 81, chars(std::string("\0cd", 3)), {}},
        // Unlike the log record's, a report's newline is printed as it is.
        FieldRow{"description_newline_kept", 81, chars("abc\n"), {{description_label, "abc\n"}}},
        // 135 characters without a NUL, and the time's bytes right after them.
        FieldRow{"description_fills_field",
                 81,
                 chars(std::string(135, 'd') + "ZZZZ"),
                 {{description_label, std::string(135, 'd')},
                  {time_label, "Sat Jan 13 19:13:30 2018"}}},
        FieldRow{"time_sec_top_bit", 216, {0x80, 0, 0, 0}, {{time_label, "Fri Dec 13 20:45:52 1901"}}},
        FieldRow{"time_sec_largest",
                 216,
                 {0x7F, 0xFF, 0xFF, 0xFF},
                 {{time_label, "Tue Jan 19 03:14:07 2038"}}},
        FieldRow{"time_sec_all_bits",
                 216,
                 {0xFF, 0xFF, 0xFF, 0xFF},
                 {{time_label, "Wed Dec 31 23:59:59 1969"}}},
        FieldRow{"time_usec_all_bits", 220, {0xFF, 0xFF, 0xFF, 0xFF}, {{usec_line, "-1 usec"}}},
        FieldRow{"time_usec_top_bit", 220, {0x80, 0, 0, 0}, {{usec_line, "-2147483648 usec"}}},
        FieldRow{"time_usec_million", 220, {0x00, 0x0F, 0x42, 0x40}, {{usec_line, "1000000 usec"}}}),
    row_name<FieldRow>);

// --- The 512-port list: raw bytes of the map -------------------------------

struct RawPortsRow {
    const char *name;
    std::vector<std::pair<std::size_t, unsigned char>> bytes; // offset, value
    const char *list;
};

class RawPortMap : public ReportRows<RawPortsRow> {};

// A row lists single bytes because the two halves of a run need not be neighbours in memory.
TEST_P(RawPortMap, NumbersPortsAcrossBytesAndWords)
{
    RawReport report;
    for (const auto &[offset, value] : GetParam().bytes)
        report.put(offset, {value});
    EXPECT_EQ(render(report.bytes.data()), zero_report_with({{ports_label, GetParam().list}}));
}

// The map is eight 8-byte words, each with its most significant byte first. With b = port - 1, the
// byte is 17 + 8 * (b / 64) + 7 - (b % 64) / 8 and the bit is b % 8. Port 65 has b = 64, so byte
// 17 + 8 + 7 = 32, bit 0; port 512 has b = 511, so byte 17 + 56 + 0 = 73, bit 7. In the last row
// 0x5B has bits 0, 1, 3, 4 and 6 set, which gives ports 1-2, 4-5 and 7.
INSTANTIATE_TEST_SUITE_P(
    Ports, RawPortMap,
    testing::Values(RawPortsRow{"port_1_lsb_of_byte_24", {{24, 0x01}}, "1"},
                    RawPortsRow{"port_8_msb_of_byte_24", {{24, 0x80}}, "8"},
                    RawPortsRow{"port_9_lsb_of_byte_23", {{23, 0x01}}, "9"},
                    RawPortsRow{"port_57_lsb_of_byte_17", {{17, 0x01}}, "57"},
                    RawPortsRow{"port_64_msb_of_byte_17", {{17, 0x80}}, "64"},
                    RawPortsRow{"port_65_lsb_of_byte_32", {{32, 0x01}}, "65"},
                    RawPortsRow{"port_128_msb_of_byte_25", {{25, 0x80}}, "128"},
                    RawPortsRow{"port_129_lsb_of_byte_40", {{40, 0x01}}, "129"},
                    RawPortsRow{"port_449_lsb_of_byte_80", {{80, 0x01}}, "449"},
                    RawPortsRow{"port_505_lsb_of_byte_73", {{73, 0x01}}, "505"},
                    RawPortsRow{"port_512_msb_of_byte_73", {{73, 0x80}}, "512"},
                    RawPortsRow{"run_across_bytes", {{24, 0x80}, {23, 0x01}}, "8-9"},
                    RawPortsRow{"run_across_words", {{17, 0x80}, {32, 0x01}}, "64-65"},
                    RawPortsRow{"bytes_either_side_of_a_word_boundary", {{17, 0xFF}, {32, 0xFF}}, "57-72"},
                    RawPortsRow{"first_and_last", {{24, 0x01}, {73, 0x80}}, "1,512"},
                    RawPortsRow{"bits_of_one_byte", {{24, 0x5B}}, "1-2,4-5,7"}),
    row_name<RawPortsRow>);

// The layer code before the map and the description after it are no ports.
TEST_F(ReportDisplay, BytesAroundThePortMapAreNoPorts)
{
    // Offsets 16 and 81 are the direct neighbours of the map at 17 to 80, so a map read one byte
    // too early or too late would add ports to a list that must stay "none".
    const RawReport report = RawReport{}.put(16, {0xFF}).put(81, {'x'});
    EXPECT_EQ(render(report.bytes.data()),
              zero_report_with({{"PhyPortLayer      : ", "layer-255"}, {description_label, "x"}}));
}

TEST_F(ReportDisplay, AllPortsSetIsOneRun)
{
    // All eight words are full, so the run has to be carried over seven word boundaries and closed
    // at port 512, with no clear bit after it to end it.
    const RawReport report = RawReport{}.fill(17, 80, 0xFF);
    EXPECT_EQ(render(report.bytes.data()), zero_report_with({{ports_label, "1-512"}}));
}

// The list is never cut: the odd ports are 968 characters, far beyond the
// 255 of a fixed line buffer.
TEST_F(ReportDisplay, EveryOddPortIsListedWhole)
{
    // 0x55 has bits 0, 2, 4 and 6 set, which are the odd ports in whichever byte it stands, so no
    // two ports are adjacent.
    const RawReport report = RawReport{}.fill(17, 80, 0x55);
    const std::string list = port_list(1, 511, 2, 1);
    // Checks the helper before its result is used as the expected text: 5 one-digit, 45 two-digit
    // and 206 three-digit numbers make 5 + 90 + 618 = 713 characters, plus 255 commas.
    ASSERT_EQ(list.size(), 968u);
    ASSERT_NE(list.find(",151,153,155,157,"), std::string::npos);
    ASSERT_EQ(list.substr(list.size() - 12), ",507,509,511");
    EXPECT_EQ(render(report.bytes.data()), zero_report_with({{ports_label, list}}));
}

// The longest list that 512 ports can give: 1,295 characters.
TEST_F(ReportDisplay, EveryPortButEachThirdIsListedWhole)
{
    exlog::codec::ReportFields fields;
    for (unsigned port = 1; port <= 512; ++port)
        if (port % 3 != 0)
            exlog::codec::add_report_port(fields.port_bit_map, port);
    const std::string list = port_list(1, 511, 3, 2);
    // There are 171 items: 3 of three characters, 30 of five and 138 of seven, so 9 + 150 + 966 =
    // 1125, plus 170 commas.
    ASSERT_EQ(list.size(), 1295u);
    ASSERT_EQ(list.substr(0, 16), "1-2,4-5,7-8,10-1");
    ASSERT_NE(list.find(",121-122,124-125,"), std::string::npos);
    ASSERT_EQ(list.substr(list.size() - 16), ",508-509,511-512");
    EXPECT_EQ(render(exlog::codec::encode(fields).data()), zero_report_with({{ports_label, list}}));
}

// The longest list, then a one-port in-band list in the same buffer.
TEST_F(ReportDisplay, InbandListAfterTheLongestPortList)
{
    exlog::codec::ReportFields fields;
    for (unsigned port = 1; port <= 512; ++port)
        if (port % 3 != 0)
            exlog::codec::add_report_port(fields.port_bit_map, port);
    // A single digit after 1,295 characters: remains of the port list would show directly behind
    // the "1".
    fields.inband_port_bit_map = 0x1;
    EXPECT_EQ(render(exlog::codec::encode(fields).data()),
              zero_report_with({{ports_label, port_list(1, 511, 3, 2)}, {inband_label, "1"}}));
}

// --- The 512-port list: ports through the encoder --------------------------

struct PortsRow {
    const char *name;
    std::vector<unsigned> ports;
    const char *list;
};

class EncodedPortMap : public ReportRows<PortsRow> {};

// Fields left at their defaults must encode to a report that renders like the zero report, because
// only the ports line is replaced in the expected text.
TEST_P(EncodedPortMap, ListsMaximalRuns)
{
    exlog::codec::ReportFields fields;
    for (unsigned port : GetParam().ports)
        exlog::codec::add_report_port(fields.port_bit_map, port);
    EXPECT_EQ(render(exlog::codec::encode(fields).data()),
              zero_report_with({{ports_label, GetParam().list}}));
}

// The rows cover how a run starts and ends: a pair is already written with a dash, runs cross from
// one 64-bit word into the next, and a run that reaches port 512 is still written out. An empty
// map prints "none", unlike the in-band list, which stays blank.
INSTANTIATE_TEST_SUITE_P(Ports, EncodedPortMap,
                         testing::Values(PortsRow{"none", {}, "none"}, PortsRow{"one", {1}, "1"},
                                         PortsRow{"two_apart", {1, 3}, "1,3"},
                                         PortsRow{"run_then_single", {1, 2, 3, 5}, "1-3,5"},
                                         PortsRow{"pair_then_singles", {1, 2, 4, 6}, "1-2,4,6"},
                                         PortsRow{"singles", {1, 3, 5, 7, 9}, "1,3,5,7,9"},
                                         PortsRow{"word_0_into_word_1", {64, 65}, "64-65"},
                                         PortsRow{"across_two_words", {63, 64, 65, 66}, "63-66"},
                                         PortsRow{"word_6_into_word_7", {448, 449}, "448-449"},
                                         PortsRow{"last", {512}, "512"},
                                         PortsRow{"last_three", {510, 511, 512}, "510-512"},
                                         PortsRow{"wide_numbers", {99, 100, 101, 300}, "99-101,300"}),
                         row_name<PortsRow>);

// --- Texts from the platform -----------------------------------------------

TEST_F(ReportDisplay, NullSystemErrorTextPrintsAnEmptyValue)
{
    fake().syserr_null = true;
    const RawReport report;
    EXPECT_EQ(render(report.bytes.data()), zero_report_with({{"Syserr String     : ", ""}}));
}

TEST_F(ReportDisplay, LineCardServiceThatWritesNothingLeavesEmptyNames)
{
    // The callbacks return without touching the buffer, so an empty name can only come from the
    // zeros put there before the call.
    fake().dev_name = [](std::int32_t, char *) {};
    fake().layer_name = [](std::int32_t, char *) {};
    const RawReport report;
    EXPECT_EQ(render(report.bytes.data()),
              zero_report_with({{"Device Name       : ", ""}, {"PhyPortLayer      : ", ""}}));
}

// Each text of the shared buffer starts from zero bytes: no name or list left
// in it shows in a later line.
TEST_F(ReportDisplay, NoTextLeaksIntoTheNextLine)
{
    // 255 characters plus the NUL from strcpy fill the 256-byte buffer exactly; one more would
    // write past its end.
    const std::string long_name(255, 'D');
    fake().dev_name = [&long_name](std::int32_t, char *name) { std::strcpy(name, long_name.c_str()); };
    fake().layer_name = [](std::int32_t, char *) {};
    // Sets port 1, so that a one-character list follows the long name.
    const RawReport report = RawReport{}.put(24, {0x01});
    EXPECT_EQ(render(report.bytes.data()), zero_report_with({{"Device Name       : ", long_name},
                                                             {"PhyPortLayer      : ", ""},
                                                             {ports_label, "1"}}));
}

TEST_F(ReportDisplay, ShortLayerNameOverALongDeviceName)
{
    // Neither callback writes a NUL. The 255-character name ends only if byte 255 was already
    // zero, and "eth" would print with a tail of D's if the buffer were not cleared between the
    // two calls.
    fake().dev_name = [](std::int32_t, char *name) { std::memset(name, 'D', 255); };
    fake().layer_name = [](std::int32_t, char *name) { std::memcpy(name, "eth", 3); };
    const RawReport report;
    EXPECT_EQ(render(report.bytes.data()),
              zero_report_with({{"Device Name       : ", std::string(255, 'D')},
                                {"PhyPortLayer      : ", "eth"}}));
}

TEST_F(ReportDisplay, LineCardServiceGetsTwoHundredFiftySixZeroBytes)
{
    std::vector<bool> zeroed;
    // Looks at the buffer before dirtying it, so the second call also tells whether the first
    // call's 255 N's were cleared. Both copies of the lambda write to the same vector through the
    // captured reference.
    auto check_then_write = [&zeroed](std::int32_t, char *name) {
        zeroed.push_back(std::all_of(name, name + 256, [](char c) { return c == '\0'; }));
        std::memset(name, 'N', 255);
    };
    fake().dev_name = check_then_write;
    fake().layer_name = check_then_write;
    const RawReport report;
    // The printed text does not matter here; the call is made for what the callbacks record.
    render(report.bytes.data());
    // Two entries also prove that each of the two services was called exactly once.
    EXPECT_EQ(zeroed, (std::vector<bool>{true, true}));
}

// --- Reads stay inside the report ------------------------------------------

// Three pages, the outer two inaccessible: a record placed against either
// end of the middle page faults on any read outside it.
class GuardedPage {
public:
    // On failure base_ stays or becomes null and nothing is left mapped, so callers must check
    // ok() before using first() or last().
    GuardedPage() : page_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE)))
    {
        void *area = mmap(nullptr, 3 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (area == MAP_FAILED)
            return;
        base_ = static_cast<unsigned char *>(area);
        // Protects pages 0 and 2 and leaves the middle one readable and writable.
        if (mprotect(base_, page_, PROT_NONE) != 0 || mprotect(base_ + 2 * page_, page_, PROT_NONE) != 0) {
            munmap(base_, 3 * page_);
            base_ = nullptr;
        }
    }
    ~GuardedPage()
    {
        if (base_ != nullptr)
            munmap(base_, 3 * page_);
    }
    // The destructor unmaps the area, so a copy would unmap it a second time.
    GuardedPage(const GuardedPage &) = delete;
    GuardedPage &operator=(const GuardedPage &) = delete;

    bool ok() const { return base_ != nullptr; }
    unsigned char *first() { return base_ + page_; }
    // Returns the start of an n-byte block that ends exactly at the upper guard page; n must not
    // exceed a page. With 4096-byte pages and n = 232 the block starts at 8192 - 232 = 7960 from
    // the base.
    unsigned char *last(std::size_t n) { return base_ + 2 * page_ - n; }

private:
    std::size_t page_;
    unsigned char *base_ = nullptr;
};

TEST_F(ReportDisplay, ReadsNothingBeyondByte231)
{
    GuardedPage page;
    ASSERT_TRUE(page.ok());
    unsigned char *report = page.last(report_size);
    // From offset 81 to the end there is no zero byte, so an unbounded string read of the
    // description would run into the guard page and crash the test.
    std::memset(report, 0xFF, report_size); // no NUL in the description
    EXPECT_EQ(render(report), all_bits_set_text);

    const RawReport representative = representative_report();
    // Reuses the same guarded place for a report with ordinary values, and the result is compared
    // with a rendering from normal memory.
    std::memcpy(report, representative.bytes.data(), report_size);
    EXPECT_EQ(render(report), render(representative.bytes.data()));
}

TEST_F(ReportDisplay, ReadsNothingBeforeByte0)
{
    GuardedPage page;
    ASSERT_TRUE(page.ok());
    // Byte 0 now lies directly after the lower guard page, so reading even one byte ahead of the
    // report faults.
    std::memset(page.first(), 0xFF, report_size);
    EXPECT_EQ(render(page.first()), all_bits_set_text);
}

TEST_F(ReportDisplay, SameLinesAtAnOddAddress)
{
    const RawReport representative = representative_report();
    // The alignment makes storage + 1 odd on every run. The guarded tests cannot cover this, as
    // 232 is a multiple of 8 and their reports start on an 8-byte boundary. The extra byte makes
    // room for the shift.
    alignas(8) unsigned char storage[report_size + 1];
    std::memcpy(storage + 1, representative.bytes.data(), report_size);
    EXPECT_EQ(render(storage + 1), render(representative.bytes.data()));

    std::memset(storage + 1, 0xFF, report_size);
    EXPECT_EQ(render(storage + 1), all_bits_set_text);
}

} // namespace
