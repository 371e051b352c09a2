// The capture reader on text as consoles keep it: each fault of a listing
// reported at its place with the record skipped and the reading going on;
// times in zones that repeat or skip them; the bound on what it holds; the
// console captures of host/capture/tests/captures and the viewer's own listings,
// read to the records beside them.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture/tests/capture_reading.h"
#include "text/ctime_text.h"
#include "text/utc_text.h"

namespace {

using namespace exlog;
using nlohmann::ordered_json;

// Log# 0 of the stand-in's built-in log, as the show command prints it.
const std::vector<std::string> log_lines = {
    "*** Log# 0 ***",
    "Device Id         : 16",
    "Device Name       : Forwarding ASIC",
    "Device Error Code : 10302(H)",
    "Device Error Type : Multi-bit ECC error",
    "Device Error Name : Packet buffer multi-bit ECC error",
    "Device Instance   : 0",
    "Sys Error         : Uncorrectable memory error",
    "Errtype           : CATASTROPHIC",
    "PhyPortLayer      : Front-panel Ethernet",
    "Port(s) Affected  : 8-11, 24",
    "Error Description : Packet buffer multi-bit ECC error at bank 2, address 0x0003f2c0",
    "DSAP              : 5",
    "UUID              : 1001",
    "Time              : Thu Mar 14 09:26:53 2024",
    "                    (123456 usecs 1A2B3(H) jiffies) ",
    " ",
};

// The report of the viewer's tests, as the viewer prints it.
const std::vector<std::string> report_lines = {
    "",
    "Exception Log Record :  Wed Dec 31 23:59:59 1969 (     1 us) ",
    "",
    "UUID              : 70001",
    "Device Id         : 48",
    "Device Name       : Packet buffer memory",
    "Device Inst       : 2",
    "Exception Type    : TRANSIENT",
    "Error Type        : SW",
    "Dev Error Code    : 201",
    "Syserr Code       : 0x40030007",
    "Syserr String     : Memory error corrected",
    "PhyPortLayer      : Front-panel Ethernet",
    "Port(s) Affected  : 1-3,5,64-65,512",
    "Inband port(s)    : 1, 3-4, 64",
    "Error Description : Single-bit ECC error corrected",
    "at address 0x1f40",
    "Time              : Wed Dec 31 23:59:59 1969",
    ", 1 usec",
};

// Each line gets its own line feed, the last one too, so joined texts can be put one after another
// and element n of the vector is line n of the text. An element that itself holds line feeds
// counts as several lines of the text and shifts those after it.
std::string joined(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &line : lines)
        text += line + "\n";
    return text;
}

// Line `number` (from 1) replaced, or taken out when `by` is null; the
// lines from `last` on dropped when it is not 0.
std::vector<std::string> edited(std::vector<std::string> lines, std::size_t number, const char *by,
                                std::size_t last = 0)
{
    if (last != 0)
        lines.resize(last - 1);
    if (number != 0) {
        if (by != nullptr)
            lines[number - 1] = by;
        else
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(number - 1));
    }
    return lines;
}

// The texts come in the order of the reports and start with their place as line:column, so
// comparing the whole list checks number, order, place and wording at once.
std::vector<std::string> problem_texts(const test::CaptureReading &reading)
{
    std::vector<std::string> texts;
    for (const codec::CaptureProblem &problem : reading.problems)
        texts.push_back(problem.text());
    return texts;
}

// One faulty text and what the reader must make of it. The defaults suit the common case, a record
// that is left out, so rows of kept or broken-off records have to set `skipped` to false.
struct FaultRow {
    const char *name;
    std::string text;
    // The full texts in the order they are reported; an empty list demands a reading without a
    // problem.
    std::vector<std::string> problems;
    std::size_t records;  // the last of them is the Log# 1 after the fault: the reading goes on
    bool skipped = true; // whether the fault's record is left out
    // The fault's record broke off: given first, partial, with this many
    // members (what it had before the break).
    std::optional<std::size_t> partial_members = std::nullopt;
};

// Only the banner differs from Log# 0, so a test can tell the two records by their log number
// alone. It is built from log_lines at start-up and has to stay below it: globals of one source
// file are initialised in the order of their definitions.
const std::string next_log = joined(edited(log_lines, 1, "*** Log# 1 ***"));
// The start of a problem's text inside Log# 0. It holds only where the banner is the first line of
// the text read; rows built on the report, or with their banner lost, spell their prefix out.
const std::string r = "log record of line 1 (Log# 0): ";

// Most rows change one line of a good record and add Log# 1, so a single fault is seen by itself
// and the record after it shows that the reader found its way back.
std::vector<FaultRow> fault_rows()
{
    const auto with_next = [](std::size_t number, const char *by) { return joined(edited(log_lines, number, by)) + next_log; };
    // A label is padded to 18 characters and followed by a colon and a blank, so a value starts at
    // column 21. In "8-11, 99" the first run takes columns 21 to 24, the comma and blank 25 and
    // 26, and the bad port is at 27. A missing line is reported at column 1 of the line found
    // instead. Members are not lines: the four lines kept after the banner by a cut at 6 give 5
    // members.
    return {
        {"dev_id_out_of_range", with_next(2, "Device Id         : 70000"),
         {"2:21: " + r + "Device Id: '70000' is not a whole number from 0 to 65535; not shown"}, 1},
        {"negative_zero", with_next(13, "DSAP              : -0"),
         {"13:21: " + r + "DSAP: '-0' is not a whole number from -2147483648 to 2147483647; not shown"}, 1},
        {"lost_line", with_next(3, nullptr),
         {"3:1: " + r + "'Device Name' line due, found 'Device Error Code : 10302(H)'; shown as partial"}, 2, false, 1U},
        {"code_with_leading_zero", with_next(4, "Device Error Code : 010302(H)"),
         {"4:21: " + r + "Device Error Code: '010302(H)' is not a code of 32 bits in hex digits followed by (H); "
                         "not shown"},
         1},
        {"code_without_h", with_next(4, "Device Error Code : 10302"),
         {"4:21: " + r + "Device Error Code: '10302' is not a code of 32 bits in hex digits followed by (H); not shown"},
         1},
        {"unknown_errtype", with_next(9, "Errtype           : FATAL"),
         {"9:21: " + r + "Errtype: 'FATAL' is not an errtype (CATASTROPHIC, NON-CATASTROPHIC, WARNING, INFORMATIONAL "
                         "or UNKNOWN); not shown"},
         1},
        {"port_beyond_64", with_next(11, "Port(s) Affected  : 8-11, 99"),
         {"11:27: " + r + "Port(s) Affected: '99' is not a port or a run of ports (ports 1 to 64); not shown"}, 1},
        {"ports_out_of_order", with_next(11, "Port(s) Affected  : 8-11, 24, 20"),
         {"11:31: " + r + "Port(s) Affected: '20' does not follow the run before it (runs of a port list are apart "
                          "and increase); not shown"},
         1},
        {"runs_that_touch", with_next(11, "Port(s) Affected  : 8-11, 12"),
         {"11:27: " + r + "Port(s) Affected: '12' does not follow the run before it (runs of a port list are apart "
                          "and increase); not shown"},
         1},
        {"run_backwards", with_next(11, "Port(s) Affected  : 11-8"),
         {"11:21: " + r + "Port(s) Affected: '11-8' is not a port or a run of ports (ports 1 to 64); not shown"}, 1},
        {"wrong_weekday", with_next(15, "Time              : Fri Mar 14 09:26:53 2024"),
         {"15:21: " + r + "Time: 'Fri Mar 14 09:26:53 2024' is not a calendar time as ctime writes it (Www Mmm dd "
                          "hh:mm:ss yyyy); not shown"},
         1},
        {"jiffies_without_h", with_next(16, "                    (123456 usecs 1A2B3 jiffies) "),
         {"16:21: " + r + "'(123456 usecs 1A2B3 jiffies)' is not the time's microseconds and jiffies: (N usecs "
                          "HEX(H) jiffies); not shown"},
         1},
        // A capture may drop the blanks before the jiffies' parenthesis.
        {"jiffies_line_not_indented", with_next(16, "(123456 usecs 1A2B3(H) jiffies) "), {}, 2},
        {"lost_dsap", with_next(13, nullptr),
         {"13:1: " + r + "'DSAP' line due, found 'UUID              : 1001'; shown as partial"}, 2, false, 12U},
        {"banner_then_other_text", with_next(2, "switch# oops"),
         {"2:1: " + r + "'Device Id' line due, found 'switch# oops'; shown as partial"}, 2, false, 0U},
        {"cut_in_the_head", joined(edited(log_lines, 0, nullptr, 6)),
         {"1:1: " + r + "the input ends before its 'Device Error Name' line; shown as partial"}, 1, false, 5U},
        {"cut_in_the_tail", joined(edited(log_lines, 0, nullptr, 15)),
         {"1:1: " + r + "the input ends before its 'Time' line; shown as partial"}, 1, false, 14U},
        {"cut_in_the_description", joined(edited(log_lines, 0, nullptr, 13)),
         {"1:1: " + r + "the input ends before its 'DSAP' line; shown as partial"}, 1, false, 12U},
        {"first_lines_lost",
         joined(std::vector<std::string>(log_lines.begin() + 4, log_lines.end())) + next_log,
         {"1:1: 'Device Error Type : Multi-bit ECC error' is a line of a record whose first lines are missing; not "
          "shown"},
         1},
        {"description_beyond_its_field", with_next(12, ("Error Description : " + std::string(129, 'x')).c_str()),
         {"12:21: " + r + "its description has 129 bytes, more than the 128 of its field; not shown"}, 1},
        {"no_tail_within_the_field",
         joined(edited(log_lines, 13, "more of the description")) + std::string(120, '\n') + next_log,
         {"13:1: " + r + "'DSAP' line due, found 'more of the description'; shown as partial"}, 2, false, 12U},
        {"overlong_line_where_a_label_is_due",
         with_next(3, ("Device Name       : " + std::string(9000, 'n')).c_str()),
         {"3:1: " + r + "'Device Name' line due, found a line of 9020 bytes; shown as partial"}, 2, false, 1U},
        {"entry_of_another_type",
         "\nException Log Record :  Thu Jan  1 00:00:00 1970 \n\nUnknown data type: 5\n00000000  c0 ff  |..|\n" +
             next_log,
         {"4:1: entry header of line 2 is followed by 'Unknown data type: 5', not by a log record or a report; not "
          "shown"},
         1},
        {"entry_without_stamp",
         "\nException Log Record :  \n\nNull stamp ptr passed to exceptionlog_display_func\n" + next_log,
         {"4:1: entry header of line 2 is followed by 'Null stamp ptr passed to exceptionlog_di...' (50 bytes), not "
          "by a log record or a report; not shown"},
         1},
        // A stamp that does not read: the record under it is whole.
        {"stamp_of_unpadded_microseconds",
         joined(edited(report_lines, 2, "Exception Log Record :  Wed Dec 31 23:59:59 1969 (1 us) ")) + next_log,
         {"2:49: entry header: ' (1 us)' is not the stamp's microseconds, (N us); they are left out"}, 2, false},
        {"stamp_of_zero_microseconds",
         joined(edited(report_lines, 2, "Exception Log Record :  Wed Dec 31 23:59:59 1969 (     0 us) ")) + next_log,
         {"2:49: entry header: ' (     0 us)' is not the stamp's microseconds, (N us); they are left out"}, 2, false},
        // "%6d": blanks up to six characters, none before a longer number.
        {"stamp_of_microseconds_padded_past_six",
         joined(edited(report_lines, 2, "Exception Log Record :  Wed Dec 31 23:59:59 1969 (      1 us) ")) + next_log,
         {"2:49: entry header: ' (      1 us)' is not the stamp's microseconds, (N us); they are left out"}, 2, false},
        {"stamp_of_seven_digits_after_a_blank",
         joined(edited(report_lines, 2, "Exception Log Record :  Wed Dec 31 23:59:59 1969 ( 1234567 us) ")) + next_log,
         {"2:49: entry header: ' ( 1234567 us)' is not the stamp's microseconds, (N us); they are left out"}, 2,
         false},
        {"stamp_of_seven_digits",
         joined(edited(report_lines, 2, "Exception Log Record :  Wed Dec 31 23:59:59 1969 (1234567 us) ")) + next_log,
         {}, 2},
        {"stamp_of_negative_microseconds",
         joined(edited(report_lines, 2, "Exception Log Record :  Wed Dec 31 23:59:59 1969 (    -5 us) ")) + next_log,
         {}, 2},
        {"stamp_of_another_date",
         joined(edited(report_lines, 2, "Exception Log Record :  Wed Dec 31 1969 23:59:59 (     1 us) ")) + next_log,
         {"2:25: entry header: 'Wed Dec 31 1969 23:59:59' is not a calendar time as ctime writes it (Www Mmm dd "
          "hh:mm:ss yyyy); the stamp's seconds left out"},
         2, false},
        {"stamp_cut_short", joined(edited(report_lines, 2, "Exception Log Record :  Wed Dec 31")) + next_log,
         {"2:23: entry header: '  Wed Dec 31' is not a stamp: two blanks and ctime's text; the stamp left out"}, 2,
         false},
        {"header_last", "\nException Log Record :  Wed Dec 31 23:59:59 1969 (     1 us) \n\n",
         {"2:1: entry header of line 2 has no log record or report after it; not shown"}, 0},
        {"syserr_zero_with_0x", joined(edited(report_lines, 11, "Syserr Code       : 0x0")) + next_log,
         {"11:21: report of line 2 (a viewer's entry): Syserr Code: '0x0' is not 0 or a code of 32 bits in hex digits "
          "after 0x; not shown"},
         1},
        {"unknown_exception_type", joined(edited(report_lines, 8, "Exception Type    : FATAL")) + next_log,
         {"8:21: report of line 2 (a viewer's entry): Exception Type: 'FATAL' is not an exception type (CATASTROPHIC, "
          "HARD_ERROR, TRANSIENT, RESETTABLE, RESET_REPLAY_ALL_CFG, DIAG_FAILURE, WARNING or UNKNOWN); not shown"},
         1},
        {"port_beyond_512", joined(edited(report_lines, 14, "Port(s) Affected  : 1-3,513")) + next_log,
         {"14:25: report of line 2 (a viewer's entry): Port(s) Affected: '513' is not a port or a run of ports (ports "
          "1 to 512); not shown"},
         1},
        {"usec_line_misspelt", joined(edited(report_lines, 19, ", 1 usecs")) + next_log,
         {"19:1: report of line 2 (a viewer's entry): ', 1 usecs' is not the time's microseconds: , N usec; not shown"},
         1},
        // One line of a label of ours amid other text is other text.
        {"uuid_alone", "UUID              : 5\nswitch# show clock\n" + next_log, {}, 1},
        {"code_with_a_letter_not_hex", with_next(4, "Device Error Code : 2050g(H)"),
         {"4:21: " + r + "Device Error Code: '2050g(H)' is not a code of 32 bits in hex digits followed by (H); not "
                         "shown"},
         1},
        // The list writer prints a run of one port as the port alone.
        {"run_of_one_port", with_next(11, "Port(s) Affected  : 33-33"),
         {"11:21: " + r + "Port(s) Affected: '33-33' is not a port or a run of ports (ports 1 to 64); not shown"}, 1},
        {"text_after_the_jiffies", with_next(16, "                    (123456 usecs 1A2B3(H) jiffies) x"),
         {"16:21: " + r + "'(123456 usecs 1A2B3(H) jiffies) x' is not the time's microseconds and jiffies: (N "
                          "usecs HEX(H) jiffies); not shown"},
         1},
        // Only the text's first line may start with a byte-order mark.
        {"byte_order_mark_on_a_later_line", with_next(2, "\xEF\xBB\xBF" "Device Id         : 16"),
         {"2:1: " + r + "'Device Id' line due, found '\xEF\xBB\xBF" "Device Id         : 16'; shown as partial"}, 2, false, 0U},
        {"two_fragments_one_after_the_other",
         joined(std::vector<std::string>(log_lines.begin() + 4, log_lines.end())) + "switch# \n" +
             joined(std::vector<std::string>(log_lines.begin() + 12, log_lines.end())) + next_log,
         {"1:1: 'Device Error Type : Multi-bit ECC error' is a line of a record whose first lines are missing; not "
          "shown",
          "15:1: 'DSAP              : 5' is a line of a record whose first lines are missing; not shown"},
         1},
    };
}

// Runs once for each row of fault_rows().
class CaptureFault : public testing::TestWithParam<FaultRow> {
protected:
    // The listings' times name no zone and are read in the one in force. Being a member, it is in
    // place before the test body starts and lasts until the body is done.
    test::ZoneScope zone{"UTC"};
};

// The events of a text read with each record's fields handed back to the
// reader are those read without: no value of a record given before stays
// in the next, nor a member that the next does not carry.
void expect_same_when_handed_back(const std::string &text, const test::CaptureReading &kept)
{
    // The same text and the default options; only the treatment of the fields between records
    // differs, so a difference below comes from values left over in reused fields.
    const test::CaptureReading handed_back = test::read_capture(text, {}, test::Fields::handed_back);
    // Guards the indexing below. A failed ASSERT leaves only this helper: the calling test goes on
    // with its own checks.
    ASSERT_EQ(handed_back.events.size(), kept.events.size());
    for (std::size_t i = 0; i < kept.events.size(); ++i)
        EXPECT_EQ(handed_back.events[i], kept.events[i]) << "event " << i;
}

// The order of the checks matters: the number of records is asserted before a record is looked at
// by its index, since rows expect from none to two of them.
TEST_P(CaptureFault, IsReportedAtItsPlaceAndTheReadingGoesOn)
{
    const FaultRow &row = GetParam();
    const test::CaptureReading reading = test::read_capture(row.text);
    expect_same_when_handed_back(row.text, reading);
    // Whole lists are compared, so a second problem caused by the first one fails the row as well.
    EXPECT_EQ(problem_texts(reading), row.problems);
    // Both flags hold for all the problems of a row, such as the two skipped fragments of one row.
    // Without problems the loop does nothing, which is why such rows may leave `skipped` at its
    // default of true.
    for (const codec::CaptureProblem &problem : reading.problems) {
        // A problem may be neither: with a stamp whose microseconds do not read, the record is
        // kept whole, and its row has `skipped` false and no partial members.
        EXPECT_EQ(problem.record_skipped, row.skipped);
        EXPECT_EQ(problem.record_partial, row.partial_members.has_value());
    }
    // Stops here on a wrong number, because the lines below index the list and call back() on it.
    ASSERT_EQ(reading.records.size(), row.records);
    // Only the first record may be partial: in the rows the fault is in the text's first record,
    // and Log# 1 must come out whole.
    for (std::size_t i = 0; i < reading.records.size(); ++i)
        EXPECT_EQ(reading.records[i].partial, i == 0 && row.partial_members) << i;
    // A record that broke off is still given with its banner's number and the members read before
    // the break, no more and no fewer.
    if (row.partial_members) {
        EXPECT_EQ(reading.records[0].log_number, 0);
        EXPECT_EQ(reading.records[0].fields.size(), *row.partial_members) << reading.records[0].fields.dump();
    }
    // Tells whether a record follows the faulty one. A cut text gives 1 record, the partial one,
    // and nothing follows it; a skipped record gives 1 as well, but that one is Log# 1. A lone
    // entry header gives 0, and back() on an empty list would be undefined.
    if (row.records > (row.partial_members ? 1U : 0U)) {
        EXPECT_EQ(reading.records.back().log_number, 1);
        EXPECT_EQ(reading.records.back().fields["uuid"], 1001);
    }
}

// The row's name becomes part of the test's name, so it has to be unique among the rows and made
// of letters, digits and underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Rows, CaptureFault, testing::ValuesIn(fault_rows()),
                         [](const testing::TestParamInfo<FaultRow> &info) { return std::string(info.param.name); });

// Records one after another, each read into the fields of the one before
// where they are handed back: fewer members than before (a time that the
// plug-in could not show, a record broken off), the other layout, a record
// skipped between two, texts shorter and longer than before.
struct SequenceRow {
    const char *name;
    std::string text;
    std::vector<std::size_t> members; // of each record given, in order
};

// The rows put records of different sizes and layouts next to each other, since a value left from
// the record before shows only where the next one lacks that member or has a shorter text.
std::vector<SequenceRow> sequence_rows()
{
    const std::string log = joined(log_lines);
    // The question marks stand where the calendar text would be. They cost the record time_sec and
    // time_utc but are no fault, so it has 16 members instead of 18 and is not partial.
    const std::string unknown_time = joined(edited(log_lines, 15, "Time              : ??? ??? ?? ??:??:?? ????"));
    // Ends after the UUID line, with the Time line due: 14 members. Where another record follows,
    // the row adds a blank line between the two.
    const std::string cut_in_the_tail = joined(edited(log_lines, 0, nullptr, 15));
    // A value that does not read costs the whole record, so between two good ones it leaves only
    // their two entries in `members`.
    const std::string bad_errtype = joined(edited(log_lines, 9, "Errtype           : FATAL"));
    const std::string short_texts = joined(edited(edited(log_lines, 3, "Device Name       : A"), 12,
                                                  "Error Description : x"));
    const std::string report = joined(report_lines);
    // The description holds lines that read as the tail's first three, a
    // time among them; the record's own time is one the plug-in could not
    // show.
    const std::string tail_in_the_description =
        joined(edited(edited(log_lines, 15, "Time              : ??? ??? ?? ??:??:?? ????"), 12,
                      "Error Description : short\nDSAP              : 1\nUUID              : 2\n"
                      "Time              : Thu Mar 14 09:26:53 2024"));
    // `last` counts elements of the vector, not lines of the text: element 12 holds four lines
    // here, and 15 still cuts from the record's own Time line on. What remains ends with the
    // record's DSAP and UUID, so 14 members are due, not values taken from the look-alike lines in
    // the description.
    const std::string tail_cut =
        joined(edited(log_lines, 12,
                      "Error Description : short\nDSAP              : 1\nUUID              : 2\n"
                      "Time              : ??? ??? ?? ??:??:?? ????",
                      15));
    return {
        {"whole_then_without_its_time", log + unknown_time + log, {18, 16, 18}},
        {"whole_then_partial_then_whole", log + cut_in_the_tail + "\n" + log, {18, 14, 18}},
        {"partial_first", cut_in_the_tail + "\n" + log + log, {14, 18, 18}},
        {"a_skipped_record_between", log + bad_errtype + log, {18, 18}},
        {"shorter_then_longer_texts", log + short_texts + log, {18, 18, 18}},
        {"layouts_in_turn", log + report + log + report + report, {18, 16, 18, 16, 16}},
        {"tail_lines_in_the_description", log + tail_in_the_description + log, {18, 16, 18}},
        {"tail_lines_in_the_description_then_cut", log + tail_cut + "\n" + log, {18, 14, 18}},
    };
}

class CaptureSequence : public testing::TestWithParam<SequenceRow> {
protected:
    // Fixed so that the calendar times in the rows can be read; in a zone that skips or repeats
    // one of them, its record would have two members fewer.
    test::ZoneScope zone{"UTC"};
};

// Plain reading is checked against the row first, then the reading with reused fields against the
// plain one, so a failure shows which of the two went wrong.
TEST_P(CaptureSequence, EachRecordHasItsOwnMembersOnly)
{
    const SequenceRow &row = GetParam();
    const test::CaptureReading reading = test::read_capture(row.text);
    std::vector<std::size_t> members;
    for (const test::ReadRecord &record : reading.records)
        members.push_back(record.fields.size());
    // One comparison covers the number of records, their order and the size of each.
    EXPECT_EQ(members, row.members);
    expect_same_when_handed_back(row.text, reading);
}

INSTANTIATE_TEST_SUITE_P(Rows, CaptureSequence, testing::ValuesIn(sequence_rows()),
                         [](const testing::TestParamInfo<SequenceRow> &info) { return std::string(info.param.name); });

// --- Times in a zone --------------------------------------------------------

struct ZoneRow {
    const char *name;
    // In the form of the POSIX TZ variable, where the offset is what is added to local time to get
    // UTC: zones east of Greenwich have a minus sign.
    const char *zone;
    const char *time; // the Time line's calendar text
    // Empty when the calendar text has no single answer within 32 signed bits, or when the listing
    // shows no time at all.
    std::optional<std::int32_t> seconds;
    std::string note; // the problem, the record kept
};

// Besides plain times, the rows sit on both sides of each limit: the clock changes and the first
// and last second that 32 signed bits hold.
std::vector<ZoneRow> zone_rows()
{
    // One hour ahead of UTC, two in summer, which runs from the last Sunday of March at 02:00, the
    // default hour, to the last Sunday of October at 03:00 summer time.
    const char *cet = "CET-1CEST,M3.5.0,M10.5.0/3";
    // On 27 October 01:59:59 is still summer time only, 23:59:59 UTC of the day before, or
    // 1729987199. From 02:00 to 02:59:59 the clock runs twice: 02:30 is both 00:30 and 01:30 UTC,
    // so no seconds are given. The limits apply after conversion: 15:45:52 in EST5 is 20:45:52
    // UTC, the earliest second that fits, while 20:45:52 ten hours east is 10:45:52 UTC and too
    // early.
    return {
        {"summer_time", cet, "Mon Jul 15 14:00:00 2024", 1721044800, ""},
        {"winter_time", cet, "Fri Jan 31 09:00:00 2025", 1738310400, ""},
        {"just_before_the_clocks_go_back", cet, "Sun Oct 27 01:59:59 2024", 1729987199, ""},
        {"shown_twice", cet, "Sun Oct 27 02:30:00 2024", std::nullopt,
         "15:21: 'Sun Oct 27 02:30:00 2024' is shown twice in the time zone (a clock change repeats it); time_sec "
         "and time_utc left out"},
        {"never_shown", cet, "Sun Mar 31 02:30:00 2024", std::nullopt,
         "15:21: 'Sun Mar 31 02:30:00 2024' is never shown in the time zone (a clock change skips it); time_sec and "
         "time_utc left out"},
        {"half_hour_east", "IST-5:30", "Mon Jan  1 05:30:00 2024", 1704067200, ""},
        {"earliest_west", "EST5", "Fri Dec 13 15:45:52 1901", INT32_MIN, ""},
        {"before_32_bits", "XYZ-10", "Fri Dec 13 20:45:52 1901", std::nullopt,
         "15:21: 'Fri Dec 13 20:45:52 1901' is, in the time zone, outside the seconds that 32 signed bits hold; "
         "time_sec and time_utc left out"},
        {"latest", "UTC", "Tue Jan 19 03:14:07 2038", INT32_MAX, ""},
        {"after_32_bits", "UTC", "Tue Jan 19 03:14:08 2038", std::nullopt,
         "15:21: 'Tue Jan 19 03:14:08 2038' is, in the time zone, outside the seconds that 32 signed bits hold; "
         "time_sec and time_utc left out"},
        {"not_shown_by_the_plugin", "UTC", "??? ??? ?? ??:??:?? ????", std::nullopt, ""},
    };
}

// Has no zone of its own, unlike the other fixtures here, since each row brings one.
class CaptureZone : public testing::TestWithParam<ZoneRow> {};

// A time that cannot be turned into seconds must cost the record just the two members that depend
// on it, with a note where the text was a real calendar time.
TEST_P(CaptureZone, ReadsTheTimeInTheZoneOrSaysWhyNot)
{
    const ZoneRow &row = GetParam();
    // Has to be set before the capture is read, since the seconds are worked out during the
    // reading.
    const test::ZoneScope zone(row.zone);
    const std::string time = std::string("Time              : ") + row.time;
    const test::CaptureReading reading = test::read_capture(joined(edited(log_lines, 15, time.c_str())));
    ASSERT_EQ(reading.records.size(), 1U);
    const ordered_json &fields = reading.records[0].fields;
    // The two members go together: both are there and agree with the row, or both are absent. The
    // seconds without their text, or the text without them, would fail.
    if (row.seconds) {
        EXPECT_EQ(fields["time_sec"], *row.seconds);
        EXPECT_EQ(fields["time_utc"], codec::utc_text(*row.seconds));
    } else {
        EXPECT_FALSE(fields.contains("time_sec"));
        EXPECT_FALSE(fields.contains("time_utc"));
    }
    EXPECT_EQ(fields["time_usec"], 123456); // the rest of the record is there
    // An empty note means silence, not just an unchecked problem. That covers the question marks
    // too: they give no seconds, yet nothing is reported.
    if (row.note.empty()) {
        EXPECT_TRUE(reading.problems.empty());
    } else {
        // Asserted, because the next check takes the first problem by its index.
        ASSERT_EQ(problem_texts(reading), std::vector<std::string>{row.note});
        EXPECT_FALSE(reading.problems[0].record_skipped);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, CaptureZone, testing::ValuesIn(zone_rows()),
                         [](const testing::TestParamInfo<ZoneRow> &info) { return std::string(info.param.name); });

// The stamp of an entry header is kept apart from the record's own time, so it gets its own test
// of the repeated hour. The stamp itself must be there, with only its seconds left out.
TEST(CaptureStamp, AStampThatTheZoneShowsTwiceIsKeptWithoutItsSeconds)
{
    const test::ZoneScope zone("CET-1CEST,M3.5.0,M10.5.0/3");
    const test::CaptureReading reading =
        test::read_capture(joined(edited(report_lines, 2, "Exception Log Record :  Sun Oct 27 02:30:00 2024 ")));
    ASSERT_EQ(reading.records.size(), 1U);
    // The stamp is optional and is dereferenced below.
    ASSERT_TRUE(reading.records[0].stamp);
    EXPECT_FALSE(reading.records[0].stamp->sec);
    // No parenthesis means 0 microseconds. The fault rows hold the other side of this rule: a
    // written "(     0 us)" is refused.
    EXPECT_EQ(reading.records[0].stamp->usec, 0);
    EXPECT_EQ(problem_texts(reading),
              std::vector<std::string>{"2:25: entry header: 'Sun Oct 27 02:30:00 2024' is shown twice in the time "
                                       "zone (a clock change repeats it); the stamp's seconds left out"});
}

// --- Calendar text ----------------------------------------------------------

TEST(CtimeText, ReadsWhatCtimeWrites)
{
    // A day below 10 has a blank in place of its first digit, so the two blanks after the month
    // are one separator and one blank of the day.
    const auto read = codec::parse_ctime_text("Sat Feb  1 12:30:45 2025");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->year, 2025);
    // Months count from 1 and the year is the full one, unlike the fields of std::tm.
    EXPECT_EQ(read->month, 2);
    EXPECT_EQ(read->day, 1);
    EXPECT_EQ(read->hour, 12);
    EXPECT_EQ(read->minute, 30);
    EXPECT_EQ(read->second, 45);
    // The range of 32 bits is not the parser's concern: one second beyond either end still reads
    // here and is refused later, when the reader has applied the zone. Second 60 is allowed for a
    // leap second, and the years 1000 and 9999 are both accepted. 1900 and 2100 have no leap day,
    // so the texts go from February 28 straight to March 1.
    for (const char *text : {"Thu Feb 29 00:00:00 2024", "Fri Dec 13 20:45:52 1901", "Tue Jan 19 03:14:07 2038",
                             "Thu Mar 14 09:26:53 2024", "Sun Dec 31 23:59:60 2000",
                             "Tue Feb 29 00:00:00 2000",  // a leap year of 400
                             "Wed Feb 28 00:00:00 1900", "Thu Mar  1 00:00:00 1900", "Sun Feb 28 00:00:00 2100",
                             "Mon Mar  1 00:00:00 2100", "Fri Dec 13 20:45:51 1901", "Tue Jan 19 03:14:08 2038",
                             "Wed Jan  1 00:00:00 1000", "Fri Dec 31 23:59:59 9999"})
        EXPECT_TRUE(codec::parse_ctime_text(text)) << text;
}

// Most of the texts differ from a readable one in a single respect, so each rule is tested by
// itself.
TEST(CtimeText, RefusesWhatCtimeNeverWrites)
{
    // The weekday has to match the date: 14 March 2024 was a Thursday, so "Fri" is refused. Letter
    // case and the colons are fixed, and so is the length: a line feed at the end, which ctime()
    // itself adds, must be taken off before. The question marks are refused here as well, so the
    // reader has to know them apart from a faulty time to keep silent about them.
    for (const char *text : {
             "Fri Mar 14 09:26:53 2024",  // not that date's weekday
             "Wed Feb 29 00:00:00 2023",  // no such date
             "Mon Apr 31 00:00:00 2025",  // no such date
             "Thu Feb 29 00:00:00 1900",  // not a leap year (Thursday was Mar 1)
             "Mon Feb 29 00:00:00 2100",  // not a leap year (Monday is Mar 1)
             "Wed Feb 29 00:00:00 2000",  // a leap day, the wrong weekday
             "Sat Feb 01 12:30:45 2025",  // the day's zero is a blank
             "Sat Feb  01 12:30:45 2025", // too long
             "Thu Mar 14 24:00:00 2024", "Thu Mar 14 09:60:00 2024", "Thu Mar 14 09:26:61 2024",
             "thu Mar 14 09:26:53 2024", "Thu MAR 14 09:26:53 2024", "Thu Mar 14 09-26-53 2024",
             "Thu Mar 14 09:26:53 0024", "Thu Mar 14 09:26:53 2024\n", "??? ??? ?? ??:??:?? ????", ""})
        EXPECT_FALSE(codec::parse_ctime_text(text)) << text;
}

// --- What the reader holds --------------------------------------------------

TEST(CaptureBound, WhatTheReaderHoldsStaysWithinItsBoundWhateverFollowsADescription)
{
    const std::string head = joined(edited(log_lines, 0, nullptr, 13)); // up to the description
    std::string text = head + std::string(100000, '\n');                // a description that never ends
    text += head;
    for (int i = 0; i < 50; ++i) // lines beyond the longest kept, and of the longest kept
        text += std::string(i % 2 == 0 ? 100000 : codec::CaptureReader::max_line_bytes, i % 2 == 0 ? 'x' : 'y') + "\n";
    text += head;
    for (int i = 0; i < 2000; ++i)
        text += "DSAP              : 1\n"; // the first line of a tail, again and again
    text += next_log;
    const test::CaptureReading reading = test::read_capture(text);
    // The largest amount held at any time in the reading, so a peak in the middle counts even if
    // it was released again.
    EXPECT_LE(reading.most_held, codec::CaptureReader::max_held_bytes);
    // Just three problems for over 100000 lines: what follows a broken-off record is passed over
    // without further reports. The parentheses around the vector are needed, because the macro
    // would take the commas between its elements for its own.
    EXPECT_EQ(problem_texts(reading),
              (std::vector<std::string>{
                  "13:1: " + r + "'DSAP' line due, found ''; shown as partial",
                  "100025:1: log record of line 100013 (Log# 0): 'DSAP' line due, found a line of 100000 bytes; "
                  "shown as partial",
                  "100088:1: log record of line 100075 (Log# 0): 'UUID' line due, found 'DSAP              : 1'; "
                  "shown as partial"}));
    ASSERT_EQ(reading.records.size(), 4U); // three broken off, then Log# 1
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(reading.records[i].partial) << i;
    EXPECT_EQ(reading.records[3].log_number, 1);
    EXPECT_FALSE(reading.records[3].partial);
}

// Decides on one line alone, without the lines around it, so both lists lean on cases that differ
// by a character or two.
TEST(CaptureLine, TellsTheLinesOfTheListingsFromOtherText)
{
    // The padding before the colon may be blanks, tabs or no-break spaces in UTF-8, and a label
    // may have no value. Some literals are split after \xA0 because a hex escape takes all the hex
    // digits that follow: the D of "Device" would become part of it.
    for (const char *line : {"*** Log# 12 ***", "Exception Log Record :  Thu Jan  1 00:00:00 1970 ",
                             "Device Id         : 16\r", "Error Description :", "Inband port(s)    : 1",
                             "                    (0 usecs 0(H) jiffies) ", ", 5 usec",
                             // padding changed, and after a prefix
                             "Device Id          : 16", "Device Id\t: 16", "Device Id : 16", "Device Id\xC2\xA0\xC2\xA0: 16",
                             "  Errtype : WARNING", "(0 usecs 0(H) jiffies)", "> > *** Log# 3 ***",
                             "[2025-06-30 12:00:01.123] Device Id         : 16",
                             "Jun 30 12:00:01 edge-1 *** Log# 0 ***",
                             // a label that begins another, the padding mixed, colons in the value
                             "Device Inst       : 3", "Device Instance   : 3", "Device Id \t\xC2\xA0 : 16",
                             "\xC2\xA0" "Device Id : 16", "Time              : Sun Jun  1 00:00:00 2025",
                             "\t>Device Id : 16", "Device Name : a: b"})
        EXPECT_TRUE(codec::is_capture_line(line)) << line;
    // At least one blank is needed between label and colon, so "Device Id: 5" and "DSAP:" are
    // other text. A label must match as a whole: "Device Ins" and "Device Identity" do not count
    // as "Device Id" or "Device Inst". A no-break space counts only as its full pair of bytes: C2
    // or A0 alone spoils the line.
    for (const char *line : {"Time zone: UTC", "00000000  40 03 00 05", "switch# show exception-log", "Device Id: 5",
                             "*** Log# x ***", "Device Identity   : 16", "", "4003000500200300",
                             "switch# Device Id : 16", "[2025-06-30 12:00:01] Time zone: UTC",
                             // no label, or not one of the listings: the text before the first colon tells
                             "Device Ins        : 3", "Device Id x : 16", "Device Id 16 at 10:00", "DSAP:", ": 16",
                             "xDevice Id : 16", "Device Id\xC2 : 16", "Device Id\xA0 : 16", "Device Id\xC2\xC2\xA0: 16",
                             "Device Id\xC2\xA0\xA0: 16", "> \xC2\xA0" "Device Id : 16", "> Device Name : x"})
        EXPECT_FALSE(codec::is_capture_line(line)) << line;
}

// --- Captures and listings, and the records they hold ----------------------

// The expected records are written from what the reader gives when this
// variable is set: review the diff before committing them.
bool updating()
{
    const char *update = std::getenv("EXCEPTIONLOG_UPDATE_CAPTURE_RECORDS");
    // A variable set to nothing counts as not set; any other value, "0" included, turns updating
    // on.
    return update != nullptr && *update != '\0';
}

// Reads a capture both ways, writes its events as one JSON text per line and compares that with
// the file, or replaces the file when updating.
void expect_records_file(const std::string &capture, const std::string &records_file)
{
    const test::CaptureReading reading = test::read_capture(test::file_text(capture));
    // Comes before the update branch, so the two ways of reading are compared in that mode too.
    expect_same_when_handed_back(test::file_text(capture), reading);
    std::string actual;
    // Compact, one event per line, with other than ASCII characters as they are. A capture may
    // hold bytes that are not UTF-8; with the default handler dump() would throw on them, with
    // this one they become the replacement character.
    for (const ordered_json &event : reading.events)
        actual += event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    // In this mode the test writes and returns without comparing, so its success says nothing
    // about the records.
    if (updating()) {
        // Binary keeps the line feeds as they are on any platform. The stream is a temporary, so
        // the file is closed by the end of the statement, and the earlier content is gone.
        std::ofstream(records_file, std::ios::binary) << actual;
        return;
    }
    EXPECT_EQ(actual, test::file_text(records_file)) << capture;
}

// The suffix selects one of the files that share a capture's name: .txt for the text,
// .records.jsonl for the reader's events, .rows.json for the template's rows.
std::string capture_path(const std::string &name, const char *suffix)
{
    return std::string(EXCEPTIONLOG_CAPTURES_DIR) + "/" + name + suffix;
}

// The show command's listing in each capture of host/capture/tests/captures.
class ConsoleCapture : public testing::TestWithParam<const char *> {
protected:
    test::ZoneScope zone{"UTC"};
};

TEST_P(ConsoleCapture, ReadsToTheRecordsBesideIt)
{
    expect_records_file(capture_path(GetParam(), ".txt"), capture_path(GetParam(), ".records.jsonl"));
}

// The rows beside each capture were written for another reader (the
// TextFSM template): every whole row is a record read, with the same
// values, and every row cut short is a record given partial with the
// members of the values that the row has, or reported (its banner lost).
void expect_rows(const test::CaptureReading &reading, const ordered_json &rows, std::size_t extra_problems)
{
    // Index of the first record not yet matched with a row; it moves only when a row takes a
    // record.
    std::size_t next = 0;
    std::size_t cut = 0;
    for (const ordered_json &row : rows) {
        // The jiffies are the last value of a log record, so a row without them was cut short
        // somewhere before.
        const bool whole = row["JIFFIES"] != "";
        if (!whole) {
            // Counted even when no record matches, since a cut row stands for one fault in either
            // case: a partial record or one that was skipped.
            ++cut;
            // The next record is whole or there is none, so this row's record was not given. The
            // index stays where it is, and the next row is compared with the same record.
            if (next == reading.records.size() || !reading.records[next].partial)
                continue;
        }
        ASSERT_LT(next, reading.records.size());
        const test::ReadRecord &got = reading.records[next++];
        EXPECT_EQ(got.partial, !whole);
        const ordered_json &f = got.fields;
        // Shows the row in the message of any failure until the end of this round.
        SCOPED_TRACE(row.dump());
        // A member of the record is the row's value; one that it lacks is
        // a value that the row lacks too.
        const auto expect = [&](const char *key, const char *column, const auto &text_of) {
            if (f.contains(key))
                EXPECT_EQ(text_of(f[key]), row[column].get<std::string>()) << key;
            else
                EXPECT_EQ(row[column], "") << key;
        };
        const auto as_text = [](const ordered_json &v) { return v.get<std::string>(); };
        const auto as_number = [](const ordered_json &v) { return std::to_string(v.get<std::int64_t>()); };
        // Returns a function that keeps the pointer `form`; that works because the callers pass
        // string literals, which live as long as the program.
        const auto as_hex = [](const char *form) {
            return [form](const ordered_json &v) {
                char hex[16];
                // A code of 32 bits takes at most 8 digits and the closing zero, well within the
                // 16 bytes.
                std::snprintf(hex, sizeof hex, form, v.get<unsigned>());
                return std::string(hex);
            };
        };
        // Dereferenced without a check: these captures hold log records, whose number stands in
        // the banner that starts them.
        EXPECT_EQ(std::to_string(*got.log_number), row["LOG_NUMBER"]);
        expect("dev_id", "DEVICE_ID", as_number);
        expect("dev_name", "DEVICE_NAME", as_text);
        // Lower case here and upper case for the jiffies below, as the two are compared with the
        // captured text letter by letter.
        expect("dev_err_code", "DEVICE_ERROR_CODE", as_hex("%x"));
        expect("error_type_text", "DEVICE_ERROR_TYPE", as_text);
        expect("dev_err_name", "DEVICE_ERROR_NAME", as_text);
        expect("dev_inst", "DEVICE_INSTANCE", as_number);
        expect("syserr_text", "SYS_ERROR", as_text);
        expect("errtype_text", "ERRTYPE", as_text);
        expect("phy_port_layer_name", "PHY_PORT_LAYER", as_text);
        // The rows have the description as a list of lines. They are put together with a line feed
        // between them and none at the end, so two elements give one line feed.
        std::string description;
        for (std::size_t i = 0; i < row["ERROR_DESCRIPTION"].size(); ++i)
            description += (i > 0 ? "\n" : "") + row["ERROR_DESCRIPTION"][i].get<std::string>();
        if (f.contains("description"))
            EXPECT_EQ(f["description"], description);
        else
            EXPECT_TRUE(row["ERROR_DESCRIPTION"].empty());
        expect("dsap", "DSAP", as_number);
        expect("uuid", "UUID", as_number);
        // The time is checked in two steps: the two members against each other, then the seconds
        // against the captured text.
        if (f.contains("time_sec")) {
            EXPECT_EQ(f["time_sec"], codec::seconds_from_utc_text(f["time_utc"].get<std::string>()));
            const std::time_t when = f["time_sec"].get<std::int32_t>();
            std::tm utc{};
            char calendar[32];
            // Writes the seconds back in ctime's form; %e pads the day with a blank, as in "Feb
            // 1". Using gmtime_r is right only because the tests that call this read the capture
            // in UTC.
            std::strftime(calendar, sizeof calendar, "%a %b %e %H:%M:%S %Y", gmtime_r(&when, &utc));
            EXPECT_EQ(calendar, row["TIME"].get<std::string>());
        } else {
            EXPECT_EQ(row["TIME"], "");
        }
        expect("time_usec", "USECS", as_number);
        expect("jiffies", "JIFFIES", as_hex("%X"));
    }
    // Together with the assertion in the loop this makes the match complete: no row lacks its
    // record and no record is left without a row.
    EXPECT_EQ(next, reading.records.size());
    // Notes that leave the record whole (a wrap joined) are not counted.
    const auto faults = std::count_if(reading.problems.begin(), reading.problems.end(),
                                      [](const codec::CaptureProblem &p) { return p.record_skipped || p.record_partial; });
    // Each cut row accounts for one fault. A fault that neither a row nor `extra_problems`
    // explains makes the numbers differ. The cast is there because count_if gives a signed number.
    EXPECT_EQ(static_cast<std::size_t>(faults), cut + extra_problems);
}

// A check that does not rest on the reader's own output: the records files can be rewritten from
// it, while these rows came from elsewhere.
TEST_P(ConsoleCapture, AgreesWithTheRowsOfTheCapture)
{
    const test::CaptureReading reading = test::read_capture(test::file_text(capture_path(GetParam(), ".txt")));
    const ordered_json rows = ordered_json::parse(test::file_text(capture_path(GetParam(), ".rows.json")));
    // In scrollback-cut one fault is reported for which the rows have no entry.
    expect_rows(reading, rows, std::string(GetParam()) == "scrollback-cut" ? 1 : 0);
}

// A description's line of exactly the terminal's width, followed by one of
// its own: read as a wrap, and said so with the line and the width; with no
// wrap width it is the rows' description.
TEST(ConsoleCaptureWrap, ADescriptionLineOfTheWidthIsJoinedAndNamed)
{
    const test::ZoneScope zone{"UTC"};
    const std::string text = test::file_text(capture_path("wrapped-80-ambiguous", ".txt"));
    const ordered_json rows = ordered_json::parse(test::file_text(capture_path("wrapped-80-ambiguous", ".rows.json")));
    expect_records_file(capture_path("wrapped-80-ambiguous", ".txt"),
                        capture_path("wrapped-80-ambiguous", ".records.jsonl"));
    // The default options join wrapped lines. The label and its separator take 20 characters and
    // the text up to "directions)." another 60, which makes exactly 80, so the line looks as if
    // the terminal had broken it.
    const test::CaptureReading joined_reading = test::read_capture(text);
    EXPECT_EQ(problem_texts(joined_reading),
              std::vector<std::string>{"49:1: log record of line 38 (Log# 2): its description's line 49 is 80 "
                                       "characters wide and read as wrapped there (joined with line 50); with a "
                                       "wrap width of 0 it would be lines of their own"});
    ASSERT_EQ(joined_reading.records.size(), 5U);
    // The note leaves the record whole; it only tells which line was joined, so that a wrong guess
    // can be undone.
    EXPECT_FALSE(joined_reading.problems[0].record_skipped);
    // Joined with nothing in between, as a terminal's break adds no blank: "directions)." runs
    // straight into "rate".
    EXPECT_EQ(joined_reading.records[2].fields["description"],
              "CRC errors on fabric link 4 (lanes 0 to 3, both directions).rate 1200/s");
    // A wrap width of 0 turns the joining off, so the line feed stays in the description and the
    // rows agree, with no fault reported.
    const test::CaptureReading unjoined = test::read_capture(text, codec::CaptureOptions{0});
    expect_rows(unjoined, rows, 0);
}

// The names are those of the files and have hyphens, which GoogleTest does not accept in a test's
// name, so they become underscores.
INSTANTIATE_TEST_SUITE_P(Captures, ConsoleCapture,
                         testing::Values("serial-console-crlf", "terminal-copy-padded", "multiline-descriptions",
                                         "two-sessions-mixed-line-ends", "scrollback-cut", "serial-overrun",
                                         // the listings as they travel (make_variants.py)
                                         "prefixed-bracketed-stamps", "prefixed-bare-stamps", "prefixed-iso-stamps",
                                         "prefixed-syslog-stamps", "mail-quoted", "mail-quoted-twice",
                                         "padding-tabs", "padding-one-blank", "padding-nbsp", "padding-stripped",
                                         "wrapped-80", "tech-support", "broken-off-in-a-description"),
                         [](const testing::TestParamInfo<const char *> &info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// The viewer's own listings, as its tests expect them, and a session of
// the viewer as a terminal keeps it (CR LF, prompts, a line lost).
class ViewerListing : public testing::TestWithParam<const char *> {
protected:
    test::ZoneScope zone{"UTC"};
};

TEST_P(ViewerListing, ReadsToTheRecordsBesideIt)
{
    const std::string name = GetParam();
    const std::string expected = std::string(EXCEPTIONLOG_VIEWER_EXPECTED_DIR) + "/" + name;
    // The session is an input of the viewer's tests, so its text is in another directory, while
    // its records file is with the expected ones. For the other names the viewer's expected output
    // is itself the text to read.
    const std::string listing =
        name == "viewer_session_capture" ? std::string(EXCEPTIONLOG_VIEWER_INPUTS_DIR) + "/" + name : expected;
    expect_records_file(listing + ".txt", expected + ".records.jsonl");
}

INSTANTIATE_TEST_SUITE_P(Listings, ViewerListing,
                         testing::Values("log_record", "report", "mixed", "unreadable_amid_good",
                                         "viewer_session_capture"));

// The viewer's listing of entries and its --json of the same entries: what
// the text carries of each record is what --json gives, but the final line
// feed of a log record's description, which its renderer does not print.
class ViewerListingAndJson : public testing::TestWithParam<const char *> {
protected:
    test::ZoneScope zone{"UTC"};
};

// Goes one way only: what was read from the text must be in the viewer's JSON with the same value,
// while members that the JSON has and the text does not show are allowed.
TEST_P(ViewerListingAndJson, EveryMemberReadFromTheTextIsTheViewersOwn)
{
    const std::string base = std::string(EXCEPTIONLOG_VIEWER_EXPECTED_DIR) + "/" + GetParam();
    const test::CaptureReading reading = test::read_capture(test::file_text(base + ".txt"));
    std::vector<nlohmann::ordered_json> shown;
    const std::string jsonl = test::file_text(base + ".jsonl");
    for (std::size_t at = 0; at < jsonl.size();) {
        const std::size_t end = jsonl.find('\n', at);
        const ordered_json entry = ordered_json::parse(jsonl.substr(at, end - at));
        // Entries without a record have nothing to match in the reading; leaving them out keeps
        // the two lists in step by index.
        if (entry.contains("record"))
            shown.push_back(entry);
        at = end + 1;
    }
    ASSERT_EQ(reading.records.size(), shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const test::ReadRecord &got = reading.records[i];
        const ordered_json &entry = shown[i];
        // The viewer's data type tells which layout the text must have been recognised as: 1027
        // for a log record, anything else for a report.
        const bool is_log = entry["data_type"] == 1027;
        EXPECT_EQ(got.layout, is_log ? codec::CaptureLayout::log_record : codec::CaptureLayout::report);
        // Entries printed by the viewer have a header, so a missing stamp is a failure; asserted
        // because it is dereferenced next.
        ASSERT_TRUE(got.stamp);
        EXPECT_EQ(got.stamp->sec, entry["stamp"]["sec"].get<std::int32_t>());
        EXPECT_EQ(got.stamp->usec, entry["stamp"]["usec"].get<std::int32_t>());
        ordered_json viewer = entry["record"];
        // Works on a copy, so the description can be adapted before the members are compared in
        // one loop.
        std::string description = viewer["description"];
        // Takes off one line feed only and leaves reports alone: a second line feed, or one at the
        // end of a report's description, must be found in the text.
        if (is_log && description.ends_with('\n'))
            description.pop_back();
        viewer["description"] = description;
        // Members in the viewer's order: each member read is the viewer's,
        // and comes after the one read before it.
        std::size_t place = 0;
        for (const auto &[key, value] : got.fields.items()) {
            SCOPED_TRACE(key);
            // Asserted before the lookup, because operator[] on an object that is not const would
            // add the missing key with a null value.
            ASSERT_TRUE(viewer.contains(key));
            EXPECT_EQ(value, viewer[key]);
            // Finds the member's position by counting, which works because ordered_json keeps the
            // members in the order of the text it was parsed from.
            std::size_t index = 0;
            for (const auto &member : viewer.items()) {
                if (member.key() == key)
                    break;
                ++index;
            }
            // Positions may skip members that the text lacks but must not go back. If members at
            // 0, 1 and 4 were read, the places rise; a later one at 3 would fail.
            EXPECT_GE(index, place);
            place = index;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Listings, ViewerListingAndJson, testing::Values("log_record", "mixed", "unreadable_amid_good"));

} // namespace
