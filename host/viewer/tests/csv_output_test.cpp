// --csv: the fixed columns cover every member of --json, fields are quoted
// where RFC 4180 needs it (and only there), cells follow the documented
// rules, and the writer checks what it writes.
#include "viewer/csv_output.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "viewer/checked_output.h"
#include "viewer/tests/sample_entries.h"
#include "viewer/view_options.h"

namespace {

using exlog::view::csv_columns;
using exlog::view::csv_header;
using exlog::view::csv_row;
using nlohmann::ordered_json;
namespace test = exlog::view::test;

bool has_column(const std::string &name)
{
    const auto columns = csv_columns();
    return std::find(columns.begin(), columns.end(), name) != columns.end();
}

// Every member of --json has its column: a field added to --json and not
// to the columns would be dropped from every row.
void expect_columns_for(const ordered_json &entry)
{
    for (const auto &[name, value] : entry.items()) {
        // The stamp's parts are looked up with a prefix, its sec as stamp_sec, while a record's
        // members, below, keep their bare names, so dev_id stays dev_id.
        if (name == "stamp") {
            for (const auto &[member, unused] : value.items())
                EXPECT_TRUE(has_column("stamp_" + member)) << "stamp." << member;
        } else if (name == "record") {
            for (const auto &[member, unused] : value.items())
                EXPECT_TRUE(has_column(member)) << "record." << member;
        } else {
            EXPECT_TRUE(has_column(name)) << name;
        }
    }
}

TEST(CsvColumns, CoverEveryMemberOfEveryKindOfEntry)
{
    // A column is asked for only when one of these samples holds the member, so a new kind of
    // entry, or a member that only some entries have, needs a sample here.
    expect_columns_for(test::log_entry(test::log_fields(32), {1, 2}));
    expect_columns_for(test::report_entry({}, {1, 2}));
    expect_columns_for(test::unreadable_entry());
    expect_columns_for(test::short_entry({1, 2}));
    expect_columns_for(test::unknown_type_entry({1, 2}));
}

// The words of a text, without its punctuation.
std::vector<std::string> words_of(const std::string &text)
{
    // One empty word to start with, so that back() is valid from the first character on. A text
    // that ends in punctuation leaves an empty last word.
    std::vector<std::string> words(1);
    for (const char c : text) {
        // The cast is needed because isalnum is undefined for the negative values a plain char
        // beyond ASCII can have. Without the underscore stamp_sec would fall into two words.
        if (std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_')
            words.back() += c;
        else if (!words.back().empty())
            words.emplace_back();
    }
    return words;
}

TEST(CsvColumns, AreNamedOnceEachAndListedInTheHelpInTheirOrder)
{
    const auto columns = csv_columns();
    const std::string help = exlog::view::help_text();
    const std::size_t listed = help.find("The columns of --csv");
    ASSERT_NE(listed, std::string::npos);
    const std::vector<std::string> words = words_of(help.substr(listed));
    auto at = words.begin();
    for (std::string_view column : columns) {
        EXPECT_EQ(std::count(columns.begin(), columns.end(), column), 1) << column;
        // The search goes on from the last column found, so a mention before that one does not
        // count, while other words may stand in between. After a miss every later column would
        // miss too, hence the ASSERT.
        at = std::find(at, words.end(), column);
        ASSERT_NE(at, words.end()) << column << " is not in the help text after the columns before it";
    }
}

TEST(CsvHeader, NamesTheColumnsInOrder)
{
    std::string expected;
    for (std::string_view name : csv_columns())
        expected += (expected.empty() ? "" : ",") + std::string(name);
    EXPECT_EQ(csv_header(), expected + "\r\n");
    // The expected text above is built from csv_columns() itself and would follow a renamed or
    // moved column. These literals hold the names and places at both ends fixed.
    EXPECT_TRUE(
        csv_header().starts_with("source,entry,device,data_type,stamp_sec,stamp_usec,stamp_utc,catalogue,syserr_code,"));
    EXPECT_TRUE(csv_header().ends_with(",inband_port_bit_map,bytes,skipped\r\n"));
}

struct QuotingRow {
    const char *name;
    std::string text;
    std::string field;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// QuotingRow. A failure then shows the row's name, not its control bytes.
void PrintTo(const QuotingRow &row, std::ostream *os)
{
    *os << row.name;
}

class Quoting : public testing::TestWithParam<QuotingRow> {};

// The text as the first field of a row whose other fields are empty.
TEST_P(Quoting, OnlyWhereTheFieldNeedsIt)
{
    // A row of n columns has n - 1 commas, and as source is the first column they all follow its
    // field.
    const std::string rest(csv_columns().size() - 1, ',');
    EXPECT_EQ(csv_row(ordered_json{{"source", GetParam().text}}), GetParam().field + rest + "\r\n");
}

// The same through an entry as it was read: its source and its device's
// name, an unreadable entry's cells with only its number and reason.
TEST_P(Quoting, TheSameForAnEntryAsItWasRead)
{
    test::ReadEntry read = test::read_unreadable_entry(4);
    read.entry.source = GetParam().text;
    read.entry.device = GetParam().text;
    read.entry.unreadable = "x";
    // Of the n - 1 commas two stand around the entry's number, which leaves n - 3 between the
    // device and the last column, skipped. Its "x" needs no quotes, so only the source and the
    // device vary.
    const std::string rest(csv_columns().size() - 3, ',');
    EXPECT_EQ(csv_row(read.entry, read.skipped), GetParam().field + ",4," + GetParam().field + rest + "x\r\n");
}

// A comma, quote, CR or LF puts quotes round the field, and a quote inside is doubled: say "hi"
// becomes "say ""hi""". Blanks and tabs do not. Bytes that are not UTF-8 become U+FFFD, a single
// one for E2 82 cut short before a letter. Some literals are split because a hex escape would take
// a following a or b as another digit.
INSTANTIATE_TEST_SUITE_P(
    Rows, Quoting,
    testing::Values(QuotingRow{"plain", "log.json", "log.json"}, QuotingRow{"empty", "", ""},
                    QuotingRow{"blanks_kept", "  a b  ", "  a b  "},
                    QuotingRow{"comma", "a,b", "\"a,b\""},
                    QuotingRow{"quote", "say \"hi\"", "\"say \"\"hi\"\"\""},
                    QuotingRow{"only_a_quote", "\"", "\"\"\"\""},
                    QuotingRow{"line_feed", "a\nb", "\"a\nb\""},
                    QuotingRow{"carriage_return", "a\rb", "\"a\rb\""},
                    QuotingRow{"crlf_at_the_end", "a\r\n", "\"a\r\n\""},
                    QuotingRow{"all_at_once", "\",\r\n\"", "\"\"\",\r\n\"\"\""},
                    QuotingRow{"beyond_ascii", "caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},
                    QuotingRow{"not_utf8", "a\xFF" "b\xC3", "a\xEF\xBF\xBD" "b\xEF\xBF\xBD"},
                    // A U+FFFD for each byte where the one after a lead is out of its range, as dump has it.
                    QuotingRow{"surrogate_overlong_and_past_u10ffff", "\xED\xA0\x80 \xE0\x80\xAF \xF4\x90\x80\x80",
                               "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD "
                               "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
                    QuotingRow{"cut_short_before_text", "\xE2\x82" "a \xF0\x9F\x98", "\xEF\xBF\xBD" "a \xEF\xBF\xBD"},
                    QuotingRow{"tab_and_control_bytes", "a\tb\x01", "a\tb\x01"}));

// The cells of a row by the header's names (no cell here holds a comma).
std::map<std::string, std::string> cells(const std::string &row)
{
    std::map<std::string, std::string> named;
    std::size_t at = 0;
    for (std::string_view column : csv_columns()) {
        const std::size_t end = row.find_first_of(",\r", at);
        named[std::string(column)] = row.substr(at, end - at);
        at = end + 1;
    }
    // For "a,b\r\n" and two columns the cells end at 1 and 3, and at comes to rest on 4, the line
    // feed. A row with one cell more than there are columns would leave it short of that.
    EXPECT_EQ(at, row.size() - 1) << row;
    return named;
}

TEST(CsvRow, OfALogRecord)
{
    auto named = cells(csv_row(test::log_entry(test::log_fields(32), {1751327999, 5}, 7, "dev-7.json")));
    EXPECT_EQ(named["source"], "dev-7.json");
    EXPECT_EQ(named["entry"], "7");
    EXPECT_EQ(named["data_type"], "1027");
    EXPECT_EQ(named["stamp_sec"], "1751327999");
    EXPECT_EQ(named["stamp_usec"], "5");
    EXPECT_EQ(named["stamp_utc"], "2025-06-30T23:59:59Z");
    EXPECT_EQ(named["dev_id"], "32");
    EXPECT_EQ(named["dev_name"], "Front-panel PHY");
    EXPECT_EQ(named["errtype_text"], "WARNING");
    EXPECT_EQ(named["dev_err_code"], "132098");
    EXPECT_EQ(named["port_bit_map"], "8 9 10");
    EXPECT_EQ(named["ports_affected"], "8 9 10");
    EXPECT_EQ(named["dsap"], "-1");
    EXPECT_EQ(named["description"], "link down");
    // The record's own time is one second before the stamp, so a cell filled from the wrong one of
    // the two would show.
    EXPECT_EQ(named["time_utc"], "2025-06-30T23:59:58Z");
    // What a log record lacks.
    for (const char *empty : {"exception_type", "exception_type_text", "error_type", "inband_port_bit_map", "bytes",
                              "skipped"})
        EXPECT_EQ(named[empty], "") << empty;
}

TEST(CsvRow, OfAReportWithANullTextAndNoPorts)
{
    exlog::codec::ReportFields f;
    f.dev_id = 48;
    f.syserr_code = 0x7fffffff;
    f.dev_err_code = 201;
    ordered_json entry = test::report_entry(f, {0, 0});
    entry["record"]["syserr_text"] = nullptr; // a catalogue without a text for the code
    auto named = cells(csv_row(entry));
    EXPECT_EQ(named["data_type"], "1028");
    EXPECT_EQ(named["dev_id"], "48");
    EXPECT_EQ(named["syserr_code"], "2147483647");
    EXPECT_EQ(named["syserr_text"], "");
    EXPECT_EQ(named["dev_err_code"], "201");
    EXPECT_EQ(named["port_bit_map"], "");
    // A zero is written as 0. An empty cell stands for a null, an empty list or a member the entry
    // lacks, as the other cells here show.
    EXPECT_EQ(named["exception_type"], "0");
    for (const char *empty : {"errtype", "errtype_text", "ports_affected", "dsap", "jiffies", "bytes", "skipped"})
        EXPECT_EQ(named[empty], "") << empty;
}

TEST(CsvRow, OfEntriesThatAreNotDecoded)
{
    // Its reason holds a comma: quoted.
    const std::string unreadable = csv_row(test::unreadable_entry(3));
    EXPECT_TRUE(unreadable.starts_with("a.json,3,,,,,,")) << unreadable;
    EXPECT_TRUE(unreadable.ends_with(",,\"3:5: entry 3, record.dev_id: 65536 is outside 0 to 65535\"\r\n"))
        << unreadable;
    // n columns give n - 1 separators, and the comma within the quoted reason makes n. That comma
    // is also why cells() cannot split this row.
    EXPECT_EQ(std::count(unreadable.begin(), unreadable.end(), ','), static_cast<std::ptrdiff_t>(csv_columns().size()));

    auto unknown = cells(csv_row(test::unknown_type_entry({-1, 0})));
    EXPECT_EQ(unknown["data_type"], "1029");
    EXPECT_EQ(unknown["stamp_utc"], "1969-12-31T23:59:59Z");
    EXPECT_EQ(unknown["bytes"], "c0ffee00");
    EXPECT_EQ(unknown["dev_id"], "");
    EXPECT_EQ(unknown["skipped"], "");
}

// A row written from an entry's fields is the row of its --json form, for
// every kind of entry; the device's name, which --json gives for a
// capture's record, in its column.
TEST(CsvRow, OfAnEntryAsItWasReadIsThatOfItsJsonForm)
{
    exlog::codec::ReportFields report;
    report.dev_id = 48;
    report.phy_port_layer = 3;
    exlog::codec::add_report_port(report.port_bit_map, 1);
    exlog::codec::add_report_port(report.port_bit_map, 512);
    report.inband_port_bit_map = 0x3;
    report.description = "two, \"quoted\"\r\nlines \xFF";
    std::vector<test::ReadEntry> entries = {
        test::read_log_entry(test::log_fields(32, "a, \"b\"\n\xC3"), {1751327999, 5}, 7, "dev 7.json"),
        test::read_report_entry(report, {-1, 1}),
        test::read_unreadable_entry(3),
        test::read_short_entry({1, 2}),
        test::read_unknown_type_entry({-1, 0}),
    };
    for (const std::string device : {"", "edge-1", "rack 3, \"left\""}) {
        for (test::ReadEntry &read : entries) {
            read.entry.device = device;
            ordered_json entry = test::json_of(read);
            // No device is an empty text in the entry but a member left out of the JSON, and both
            // have to give an empty cell.
            if (!device.empty())
                entry["device"] = device;
            EXPECT_EQ(csv_row(read.entry, read.skipped), csv_row(entry)) << entry.dump();
        }
    }
    // The first entry still has the device from the last round of the loop. The literal is needed
    // because two rows compared only with each other could both be wrong.
    EXPECT_TRUE(csv_row(entries[0].entry, entries[0].skipped).starts_with("dev 7.json,7,\"rack 3, \"\"left\"\"\",1027,"));
}

// A temporary file's whole text.
std::string text_of(std::FILE *file)
{
    // A stream that was written to has to be flushed or repositioned before it is read. Reading
    // runs up to the end of the file, after which a writer may go on writing.
    std::fflush(file);
    std::rewind(file);
    std::string text;
    // An int, so that a byte FF is not taken for EOF.
    for (int c; (c = std::fgetc(file)) != EOF;)
        text += static_cast<char>(c);
    return text;
}

TEST(CsvWriter, WritesTheHeaderWithTheFirstRow)
{
    std::FILE *file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    exlog::view::CsvWriter writer(file, true);
    // The constructor writes nothing: the header waits for the first write() or, without one, for
    // finish(). The second write() below must not repeat it.
    EXPECT_EQ(text_of(file), "");
    const ordered_json entry = test::unknown_type_entry({0, 0});
    writer.write(entry);
    writer.write(entry);
    writer.finish();
    EXPECT_EQ(text_of(file), csv_header() + csv_row(entry) + csv_row(entry));
    // The test owns the file and closes it while the writer still exists, so the writer's
    // destructor must not touch the stream.
    std::fclose(file);
}

TEST(CsvWriter, WritesTheHeaderOfAListingWithoutEntriesAtTheEnd)
{
    std::FILE *file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    exlog::view::CsvWriter writer(file, true);
    writer.finish();
    EXPECT_EQ(text_of(file), csv_header());
    std::fclose(file);
}

TEST(CsvWriter, LeavesTheHeaderOut)
{
    std::FILE *file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    exlog::view::CsvWriter writer(file, false);
    const ordered_json entry = test::unknown_type_entry({0, 0});
    writer.write(entry);
    writer.finish();
    EXPECT_EQ(text_of(file), csv_row(entry));
    std::fclose(file);
}

TEST(CsvWriter, FailsAtTheFirstWriteThatFails)
{
    std::FILE *full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    // /dev/full can be opened but fails every write with ENOSPC. Without a buffer the failure
    // comes at the write itself, not at a later flush. The call has to come before any output on
    // the stream.
    std::setvbuf(full, nullptr, _IONBF, 0);
    exlog::view::CsvWriter writer(full, true);
    try {
        writer.write(test::unknown_type_entry({0, 0}));
        FAIL() << "no error";
    } catch (const exlog::view::WriteError &e) {
        EXPECT_EQ(e.error_number, ENOSPC);
        EXPECT_EQ(std::string(e.what()), std::string("cannot write: ") + std::strerror(ENOSPC));
    }
    std::fclose(full);
}

} // namespace
