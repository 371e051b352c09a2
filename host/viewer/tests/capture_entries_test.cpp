// The viewer's source of console captures: the captures of host/capture/tests/captures
// and the viewer's own listings give, as entries and notes, the records and
// problems beside them, whatever the line ends and however the input comes
// in chunks; each entry is the viewer's --json object with only what the
// text carries; a long line is told by its true length, not held.
#include "viewer/capture_source.h"

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "capture/tests/capture_reading.h"
#include "standin/catalogue.h"
#include "text/utc_text.h"

namespace {

using namespace exlog;
using nlohmann::ordered_json;

// What the reader gives; handed back, each entry is copied and then given
// back to it (CaptureEntries::recycle) as the viewer does once it is shown.
std::vector<view::CaptureItem> items_of(std::string_view text, std::size_t chunk = static_cast<std::size_t>(-1),
                                        const std::string &name = "capture.txt", bool handed_back = false)
{
    // The first 64 KiB of the text go in beside the source, or the whole text where it is shorter,
    // since substr() stops at the end. The default chunk is the largest std::size_t, so that the
    // source has no bound to cut the text at and gives it whole.
    codec::MemorySource source(text, chunk);
    view::CaptureEntries entries(source, name, text.substr(0, std::size_t{64} << 10));
    std::vector<view::CaptureItem> items;
    // One item serves the whole loop, so next() fills an object that still has what the last call
    // left in it, or an entry that was moved away. A member that next() failed to reset would show
    // up in a later item.
    for (view::CaptureItem item; entries.next(item);) {
        // The copy must come before recycle(), which takes the entry by move and may leave
        // item.entry with anything in it.
        items.push_back(item);
        if (handed_back && !item.is_note)
            entries.recycle(std::move(item.entry));
    }
    return items;
}

// Notes are dropped here, so an index into the result counts entries only: entries[0] may well be
// items[1], where a note comes first.
std::vector<ordered_json> entries_of(const std::vector<view::CaptureItem> &items)
{
    std::vector<ordered_json> entries;
    for (const view::CaptureItem &item : items)
        if (!item.is_note)
            entries.push_back(view::captured_json(item.entry));
    return entries;
}

// Each note becomes one string with its record_skipped flag at the end, so that a test compares
// texts and flags at once. A partial record's note also ends in "[skipped]", although its entry is
// given.
std::vector<std::string> notes_of(const std::vector<view::CaptureItem> &items)
{
    std::vector<std::string> notes;
    for (const view::CaptureItem &item : items)
        if (item.is_note)
            notes.push_back(item.note + (item.record_skipped ? " [skipped]" : " [kept]"));
    return notes;
}

// An item as the reader's event of the expected *.records.jsonl files has it
// ({"line", "last_line", "layout", "log_number" or "stamp", "record"} or
// {"problem", "record_skipped", "record_partial"}), but the record's last line, which an
// entry does not give; the entry's other members checked on the way.
ordered_json event_of(const view::CaptureItem &item, const std::string &name, std::size_t number)
{
    // Members are set in the order of the expected files: an ordered_json keeps the order of
    // insertion, and the events are compared as dumped text, where another order would be a
    // difference.
    ordered_json event;
    if (item.is_note) {
        EXPECT_TRUE(item.note.starts_with(name + ":")) << item.note;
        // Takes off the name and its colon: "capture.txt:3:49: entry header" becomes "3:49: entry
        // header". The check above does not stop the test, so std::min keeps substr() from
        // throwing where a note is shorter than that.
        event["problem"] = item.note.substr(std::min(item.note.size(), name.size() + 1));
        // A partial record's note makes the exit status 1 as a skipped one's.
        EXPECT_TRUE(item.record_skipped || !item.record_partial);
        // A partial record's item has both flags set, its event only record_partial; the two have
        // to be told apart here or the event would say skipped for a record that was given in
        // part.
        event["record_skipped"] = item.record_skipped && !item.record_partial;
        if (item.record_partial)
            event["record_partial"] = true;
        return event;
    }
    // Being const, this object must not be asked by [] for a member that it lacks, so contains()
    // comes before each member that may be absent.
    const ordered_json e = view::captured_json(item.entry);
    EXPECT_EQ(e["source"], name);
    EXPECT_EQ(e["entry"], number);
    // The member "catalogue" is there exactly when a catalogue is in use, so the same test holds
    // for runs with and without one.
    if (const standin::Catalogue *catalogue = standin::catalogue_in_use(); catalogue != nullptr)
        EXPECT_EQ(e["catalogue"], catalogue->name);
    else
        EXPECT_FALSE(e.contains("catalogue"));
    event["line"] = e["line"];
    EXPECT_TRUE(e["data_type"] == 1027 || e["data_type"] == 1028) << e["data_type"];
    // Told from the data type alone: 1027 gives "log_record", any other number "report". The check
    // before it keeps an unknown type from passing as a report unseen.
    event["layout"] = e["data_type"] == 1027 ? "log_record" : "report";
    if (e.contains("log"))
        event["log_number"] = e["log"];
    if (e.contains("stamp")) {
        const ordered_json &stamp = e["stamp"];
        // Begun as an empty object, not as null, so that a stamp with neither part would dump as
        // {}. Seconds and microseconds are taken over one by one, as a header may give either
        // without the other.
        ordered_json read = ordered_json::object();
        if (stamp.contains("sec")) {
            read["sec"] = stamp["sec"];
            // The text of the seconds is checked here and then left out, as the event's stamp has
            // only the numbers.
            EXPECT_EQ(stamp["utc"], codec::utc_text(stamp["sec"].get<std::int32_t>()));
        } else {
            EXPECT_FALSE(stamp.contains("utc"));
        }
        if (stamp.contains("usec"))
            read["usec"] = stamp["usec"];
        event["stamp"] = read;
    }
    if (e.contains("partial"))
        event["partial"] = e["partial"];
    event["record"] = e["record"];
    return event;
}

// Gives one line of JSON for each item, in the order of the items. The number goes up on entries
// only, so a note between two records leaves no gap: entry, note, entry are checked as 1, none, 2.
// Bytes that are not UTF-8 are dumped as the replacement character; without that handler dump()
// would throw on them.
std::string events_text(const std::vector<view::CaptureItem> &items, const std::string &name)
{
    std::string text;
    std::size_t number = 0;
    for (const view::CaptureItem &item : items)
        text += event_of(item, name, item.is_note ? number : ++number)
                    .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
                "\n";
    return text;
}

// The expected events without their "last_line".
std::string expected_events(const std::string &records_file)
{
    const std::string text = test::file_text(records_file);
    std::string events;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        // Parsed and dumped again with the same settings as events_text() uses, so that blanks or
        // escapes written differently in the file make no difference, while the order of the
        // members still does.
        ordered_json event = ordered_json::parse(text.substr(at, end - at));
        event.erase("last_line");
        events += event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
        at = end + 1;
    }
    return events;
}

// Goes on behind the text just put in, so a replacement that contains what is looked for is not
// replaced again. With "\n" by "\r\n" in "a\nb", the find at 1 is followed by a search from 3,
// past the new LF.
std::string replaced(std::string text, const std::string &what, const std::string &by)
{
    for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += by.size())
        text.replace(at, what.size(), by);
    return text;
}

// The name serves twice: as the source's name, which the notes begin with, and, with its hyphens
// changed, as the name of the test.
struct CaptureFile {
    const char *name;
    std::string path;    // the capture
    std::string records; // the reader's events beside it
};

// GoogleTest finds this through the argument's namespace, so it has to stay in the one of
// CaptureFile; a failed test then shows the file's name and not the bytes of the struct.
void PrintTo(const CaptureFile &file, std::ostream *os)
{
    *os << file.name;
}

std::vector<CaptureFile> capture_files()
{
    std::vector<CaptureFile> files;
    const std::string captures = EXCEPTIONLOG_CAPTURES_DIR;
    for (const char *name : {"serial-console-crlf", "terminal-copy-padded", "multiline-descriptions",
                             "two-sessions-mixed-line-ends", "scrollback-cut", "serial-overrun"})
        files.push_back({name, captures + "/" + name + ".txt", captures + "/" + name + ".records.jsonl"});
    const std::string expected = EXCEPTIONLOG_VIEWER_EXPECTED_DIR;
    for (const char *name : {"log_record", "report", "mixed", "unreadable_amid_good"})
        files.push_back({name, expected + "/" + name + ".txt", expected + "/" + name + ".records.jsonl"});
    // Set apart from the lists above because its text and its records lie in different
    // directories.
    files.push_back({"viewer_session_capture",
                     std::string(EXCEPTIONLOG_VIEWER_INPUTS_DIR) + "/viewer_session_capture.txt",
                     expected + "/viewer_session_capture.records.jsonl"});
    return files;
}

class CaptureFiles : public testing::TestWithParam<CaptureFile> {
protected:
    // A member, so the zone is in force from before the test's body until after it. Times in the
    // text carry no zone, and the expected records hold for UTC.
    test::ZoneScope zone{"UTC"};
};

TEST_P(CaptureFiles, GiveTheRecordsAndProblemsBesideThem)
{
    const CaptureFile &file = GetParam();
    const std::string text = test::file_text(file.path);
    const std::string expected = expected_events(file.records);
    // Stops the test where a capture gives no entry at all, so that an empty text and an empty
    // list of expected events cannot agree by accident.
    ASSERT_FALSE(entries_of(items_of(text)).empty());
    // However the input comes: whole, a byte at a time, a CR LF cut between
    // chunks.
    for (const std::size_t chunk : {static_cast<std::size_t>(-1), std::size_t{1}, std::size_t{2}, std::size_t{7},
                                    std::size_t{4096}})
        EXPECT_EQ(events_text(items_of(text, chunk, file.name), file.name), expected) << "chunks of " << chunk;
}

// Each entry built in the room of the one before: the same entries.
TEST_P(CaptureFiles, GiveTheSameWhenEachEntryIsHandedBack)
{
    const CaptureFile &file = GetParam();
    const std::string text = test::file_text(file.path);
    EXPECT_EQ(events_text(items_of(text, static_cast<std::size_t>(-1), file.name, true), file.name),
              expected_events(file.records));
}

// Line ends of any kind, the same lines: all LF, all CR LF, all CR.
TEST_P(CaptureFiles, ReadTheSameWithAnyLineEnds)
{
    // Brought to LF first, because a CR LF left in the text would become CR CR LF in the next
    // step. The reader takes that as one empty line more, and all line numbers after it would be
    // off.
    const std::string lf = replaced(test::file_text(GetParam().path), "\r\n", "\n");
    const std::string expected = events_text(items_of(lf), "capture.txt");
    for (const std::string &text : {replaced(lf, "\n", "\r\n"), replaced(lf, "\n", "\r")})
        for (const std::size_t chunk : {1, 4096})
            EXPECT_EQ(events_text(items_of(text, chunk), "capture.txt"), expected) << "chunks of " << chunk;
}

// Passed through a terminal: the same records, read from the lines as the
// terminal showed them, whatever the chunks (a sequence or a CR LF cut
// between two).
std::string each_line(const std::string &lf, const std::string &before, const std::string &after)
{
    std::string out;
    for (std::size_t at = 0; at < lf.size();) {
        // Without a further LF, find() gives npos and std::min makes it the size: the last line
        // then runs to the end of the text, gets no LF that it did not have, and the next position
        // lies past the end, which ends the loop.
        const std::size_t end = std::min(lf.find('\n', at), lf.size());
        out += before + lf.substr(at, end - at) + after + (end < lf.size() ? "\n" : "");
        at = end + 1;
    }
    return out;
}

TEST_P(CaptureFiles, ReadTheSameAsTheTerminalShowedThem)
{
    const std::string lf = replaced(test::file_text(GetParam().path), "\r\n", "\n");
    const std::string expected = events_text(items_of(lf), "capture.txt");
    // The prompt is 8 characters wide, so 8 blanks cover it once the return has gone back to the
    // first column; the second return puts the line's own text there. With fewer blanks, the rest
    // of the prompt would stay behind a short line.
    const std::string erased_by_returns = "--More--\r        \r";
    // The same erasure without a return: 8 steps back, 8 blanks, 8 steps back, which ends in the
    // column where the prompt began.
    const std::string erased_by_backspaces = "--More--\b\b\b\b\b\b\b\b        \b\b\b\b\b\b\b\b";
    // Reverse video on, the prompt, attributes off, then a return and the sequence that erases to
    // the line's end. The reader has to drop the sequences as well as apply the erasure.
    const std::string erased_highlighted = "\x1B[7m--More--\x1B[m\r\x1B[K";
    const struct {
        const char *how;
        std::string text;
    } ways[] = {
        {"erase to the line's end after each line", each_line(lf, "", "\x1B[K")},
        {"the same with CR LF", replaced(each_line(lf, "", "\x1B[K"), "\n", "\r\n")},
        {"highlighted banners", replaced(replaced(lf, "*** Log#", "\x1B[1m*** Log#"), " ***\n", " ***\x1B[0m\n")},
        {"a prompt erased by returns before each line", each_line(lf, erased_by_returns, "")},
        {"a prompt erased by backspaces before each line", each_line(lf, erased_by_backspaces, "")},
        {"a highlighted prompt erased before each line", replaced(each_line(lf, erased_highlighted, ""), "\n", "\r\n")},
        {"a prompt left on lines of its own", replaced(lf, "\n", "\n --More-- \n(END)\nlines 1-24/99 5%\n")},
        {"bracketed paste and window titles", each_line(lf, "\x1B]0;switch\a\x1B[200~", "\x1B[201~")},
    };
    // Chunks of 1 cut every escape sequence and CR LF at each byte, chunks of 3 at changing
    // places. The check is chosen by how the row's description begins, so a row that adds lines
    // must begin with "a prompt left"; for such a row only the number of entries is compared, as
    // its records stand on later lines.
    for (const auto &way : ways)
        for (const std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{4096}}) {
            // A prompt left on lines of its own keeps its lines' numbers.
            if (std::string_view(way.how).starts_with("a prompt left"))
                EXPECT_EQ(entries_of(items_of(way.text, chunk)).size(), entries_of(items_of(lf)).size()) << way.how;
            else
                EXPECT_EQ(events_text(items_of(way.text, chunk), "capture.txt"), expected)
                    << way.how << ", chunks of " << chunk;
        }
}

INSTANTIATE_TEST_SUITE_P(Files, CaptureFiles, testing::ValuesIn(capture_files()),
                         [](const testing::TestParamInfo<CaptureFile> &info) {
                             std::string name = info.param.name;
                             // GoogleTest takes only letters, digits and underscores in a
                             // parameter's name, and the files' names have hyphens.
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// --- Records amid other text ------------------------------------------------

const std::string log_record =
    "*** Log# 7 ***\n"
    "Device Id         : 16\n"
    "Device Name       : Forwarding ASIC\n"
    "Device Error Code : 10302(H)\n"
    "Device Error Type : Multi-bit ECC error\n"
    "Device Error Name : Packet buffer multi-bit ECC error\n"
    "Device Instance   : 0\n"
    "Sys Error         : Uncorrectable memory error\n"
    "Errtype           : CATASTROPHIC\n"
    "PhyPortLayer      : Front-panel Ethernet\n"
    "Port(s) Affected  : 8-11, 24\n"
    "Error Description : Packet buffer multi-bit ECC error\n"
    "DSAP              : 5\n"
    "UUID              : 1001\n"
    "Time              : Thu Mar 14 09:26:53 2024\n"
    "                    (123456 usecs 1A2B3(H) jiffies) \n"
    " \n";

// Has no banner, so its first line is the UUID's, and its time takes two lines. In UTC that time
// is one second before the epoch, which makes time_sec -1 and shows that a negative time is read
// as a time and not as an absent one.
const std::string report =
    "UUID              : 70001\n"
    "Device Id         : 48\n"
    "Device Name       : Packet buffer memory\n"
    "Device Inst       : 2\n"
    "Exception Type    : TRANSIENT\n"
    "Error Type        : SW\n"
    "Dev Error Code    : 201\n"
    "Syserr Code       : 0x40030007\n"
    "Syserr String     : Memory error corrected\n"
    "PhyPortLayer      : Front-panel Ethernet\n"
    "Port(s) Affected  : 1-3,5,64-65,512\n"
    "Inband port(s)    : 1, 3-4, 64\n"
    "Error Description : Single-bit ECC error corrected\n"
    "Time              : Wed Dec 31 23:59:59 1969\n"
    ", 1 usec\n";

class CaptureText : public testing::Test {
protected:
    test::ZoneScope zone{"UTC"};
};

TEST_F(CaptureText, FindsRecordsAmidPromptsAndOtherOutput)
{
    const std::string text = "[admin@switch ~]$ show clock\n10:00:00 UTC Mon Mar 3 2025\n"
                             "switch# show exception-log\n" +
                             log_record + "switch# \nswitch# show report 70001\n" + report + "switch# exit";
    const std::vector<view::CaptureItem> items = items_of(text);
    EXPECT_EQ(notes_of(items), std::vector<std::string>{});
    const std::vector<ordered_json> entries = entries_of(items);
    ASSERT_EQ(entries.size(), 2U);
    EXPECT_EQ(entries[0]["entry"], 1);
    EXPECT_EQ(entries[0]["data_type"], 1027);
    EXPECT_EQ(entries[0]["log"], 7);
    EXPECT_EQ(entries[0]["line"], 4);
    EXPECT_EQ(entries[0]["record"]["uuid"], 1001);
    // The "(H)" after the digits marks them as hex: 10302(H) is 0x10302, not ten thousand three
    // hundred and two. The jiffies below are written the same way.
    EXPECT_EQ(entries[0]["record"]["dev_err_code"], 0x10302);
    EXPECT_EQ(entries[0]["record"]["jiffies"], 0x1A2B3);
    EXPECT_EQ(entries[0]["record"]["ports_affected"], ordered_json::parse("[8, 9, 10, 11, 24]"));
    EXPECT_EQ(entries[1]["entry"], 2);
    EXPECT_EQ(entries[1]["data_type"], 1028);
    EXPECT_EQ(entries[1]["line"], 23);
    EXPECT_EQ(entries[1]["record"]["syserr_code"], 0x40030007);
    EXPECT_EQ(entries[1]["record"]["time_sec"], -1);
}

TEST_F(CaptureText, ALastLineWithoutItsLineEndIsRead)
{
    // The record ends the text at its jiffies line, with no line end after it.
    const std::string cut = log_record.substr(0, log_record.rfind(") \n") + 1);
    // The log record ends right after its closing parenthesis, then with one blank after that,
    // both times without its blank last line; the report lacks only its final LF. None of them
    // counts as cut short.
    for (const std::string &text : {cut, cut + " ", report.substr(0, report.size() - 1)}) {
        const std::vector<view::CaptureItem> items = items_of(text);
        EXPECT_EQ(notes_of(items), std::vector<std::string>{}) << text;
        EXPECT_EQ(entries_of(items).size(), 1U) << text;
    }
}

TEST_F(CaptureText, MembersInTheViewersOrderWithWhatTheTextLacksAbsentNotZero)
{
    const std::vector<ordered_json> entries = entries_of(items_of(log_record + report));
    ASSERT_EQ(entries.size(), 2U);
    std::vector<std::string> keys;
    for (const auto &member : entries[0].items())
        keys.push_back(member.key());
    // A banner's record has no stamp; a record printed alone neither stamp nor log.
    const bool catalogue = standin::catalogue_in_use() != nullptr;
    // The order is part of what is tested. The catalogue's name stands at index 5, which the erase
    // below relies on: a member put in before it moves that index.
    std::vector<std::string> expected = {"source", "entry", "data_type", "log", "line", "catalogue", "record"};
    if (!catalogue)
        expected.erase(expected.begin() + 5);
    EXPECT_EQ(keys, expected);
    EXPECT_FALSE(entries[1].contains("stamp"));
    EXPECT_FALSE(entries[1].contains("log"));
    // The codes that the listing shows only as texts.
    for (const char *absent : {"syserr_code", "errtype", "phy_port_layer", "port_bit_map", "in_use"})
        EXPECT_FALSE(entries[0]["record"].contains(absent)) << absent;
    // The report gives its syserr_code as a number, unlike the log record, so that code is not in
    // this list.
    for (const char *absent : {"exception_type", "error_type", "phy_port_layer"})
        EXPECT_FALSE(entries[1]["record"].contains(absent)) << absent;
}

TEST_F(CaptureText, ATimeThatThePluginCouldNotShowIsAbsent)
{
    // Only the date is replaced, by question marks in the same layout. The record stays whole and
    // gets no note; the microseconds come from the line below the date and are still read.
    const std::string text =
        replaced(log_record, "Thu Mar 14 09:26:53 2024", "??? ??? ?? ??:??:?? ????");
    const std::vector<view::CaptureItem> items = items_of(text);
    EXPECT_EQ(notes_of(items), std::vector<std::string>{});
    const std::vector<ordered_json> entries = entries_of(items);
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_FALSE(entries[0]["record"].contains("time_sec"));
    EXPECT_FALSE(entries[0]["record"].contains("time_utc"));
    EXPECT_EQ(entries[0]["record"]["time_usec"], 123456);
}

TEST_F(CaptureText, ABrokenRecordIsSkippedWithANoteAndTheNextIsRead)
{
    const std::string text = replaced(log_record, "Device Id         : 16", "Device Id         : 70000") +
                             replaced(log_record, "Log# 7", "Log# 8");
    const std::vector<view::CaptureItem> items = items_of(text, 3, "case-4711/console.log");
    // The place in the note is that of the value: the Device Id line is the second of the record,
    // and its label, colon and blanks take 20 columns, so '70000' begins in column 21. It is one
    // past what 16 bits hold by far, the limit being 65535.
    EXPECT_EQ(notes_of(items),
              std::vector<std::string>{"case-4711/console.log:2:21: log record of line 1 (Log# 7): Device Id: '70000' "
                                       "is not a whole number from 0 to 65535; not shown [skipped]"});
    ASSERT_TRUE(items[0].is_note); // in the order of the lines
    const std::vector<ordered_json> entries = entries_of(items);
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_EQ(entries[0]["entry"], 1); // counted among the records given
    EXPECT_EQ(entries[0]["log"], 8);
    EXPECT_EQ(entries[0]["line"], 18);
    EXPECT_EQ(entries[0]["source"], "case-4711/console.log");
}

// --- A viewer's entry header ------------------------------------------------

struct StampRow {
    const char *name;
    // A value for TZ in POSIX form, where the sign is reversed: IST-5:30 lies 5 h 30 min ahead of
    // UTC, so 15:30:05 there is 10:00:05 UTC.
    const char *zone;
    const char *header;
    const char *stamp; // the entry's "stamp", or null for none
    std::vector<std::string> notes;
};

void PrintTo(const StampRow &row, std::ostream *os)
{
    *os << row.name;
}

// Holds no zone of its own, unlike the other fixtures, since each row brings one.
class CaptureStamp : public testing::TestWithParam<StampRow> {};

TEST_P(CaptureStamp, ComesFromTheHeaderWithThePartsItGives)
{
    const StampRow &row = GetParam();
    // Has to come before the text is read, as the header's time is turned into seconds by the zone
    // then in force.
    const test::ZoneScope zone(row.zone);
    const std::vector<view::CaptureItem> items =
        items_of(std::string("Time zone: UTC; catalogue: sample\n\n") + row.header + "\n\n" + report);
    EXPECT_EQ(notes_of(items), row.notes);
    const std::vector<ordered_json> entries = entries_of(items);
    ASSERT_EQ(entries.size(), 1U);
    // The entry's line is that of its header, the third, not that of the report's first line, the
    // fifth.
    EXPECT_EQ(entries[0]["line"], 3);
    // Compared as dumped text, so a part that should be absent fails the test as a wrong number
    // does. Microseconds not shown at all count as 0, but those shown in a form that does not read
    // are left out: "(1 us)" lacks the padding of "(     1 us)".
    if (row.stamp == nullptr)
        EXPECT_FALSE(entries[0].contains("stamp"));
    else
        EXPECT_EQ(entries[0]["stamp"].dump(), row.stamp);
    EXPECT_FALSE(entries[0].contains("log"));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CaptureStamp,
    testing::Values(
        StampRow{"seconds_and_microseconds", "UTC", "Exception Log Record :  Wed Dec 31 23:59:59 1969 (     1 us) ",
                 R"({"sec":-1,"usec":1,"utc":"1969-12-31T23:59:59Z"})",
                 {}},
        StampRow{"no_microseconds_shown", "UTC", "Exception Log Record :  Sat Mar  1 10:00:05 2025 ",
                 R"({"sec":1740823205,"usec":0,"utc":"2025-03-01T10:00:05Z"})",
                 {}},
        StampRow{"in_the_zone_of_tz", "IST-5:30", "Exception Log Record :  Sat Mar  1 15:30:05 2025 (    42 us)",
                 R"({"sec":1740823205,"usec":42,"utc":"2025-03-01T10:00:05Z"})",
                 {}},
        StampRow{"microseconds_that_do_not_read", "UTC",
                 "Exception Log Record :  Wed Dec 31 23:59:59 1969 (1 us) ",
                 R"({"sec":-1,"utc":"1969-12-31T23:59:59Z"})",
                 {"capture.txt:3:49: entry header: ' (1 us)' is not the stamp's microseconds, (N us); they are left "
                  "out [kept]"}},
        StampRow{"seconds_shown_twice", "CET-1CEST,M3.5.0,M10.5.0/3",
                 "Exception Log Record :  Sun Oct 27 02:30:00 2024 (     5 us)", R"({"usec":5})",
                 {"capture.txt:3:25: entry header: 'Sun Oct 27 02:30:00 2024' is shown twice in the time zone (a "
                  "clock change repeats it); the stamp's seconds left out [kept]"}},
        StampRow{"no_stamp", "UTC", "Exception Log Record :  Wed Dec 31", nullptr,
                 {"capture.txt:3:23: entry header: '  Wed Dec 31' is not a stamp: two blanks and ctime's text; the "
                  "stamp left out [kept]"}}),
    [](const testing::TestParamInfo<StampRow> &info) { return std::string(info.param.name); });

// --- Lines ------------------------------------------------------------------

TEST_F(CaptureText, ALineTooLongToHoldIsToldByItsLength)
{
    // Where a record's line is due: its length as it is, blanks after it
    // left out; elsewhere it is other text. The record after it is read.
    const std::string line = "Device Name       : " + std::string(100000, 'n') + std::string(5000, ' ');
    const std::string text = "switch# " + std::string(200000, 'x') + "\n" +
                             replaced(log_record, "Device Name       : Forwarding ASIC", line) +
                             replaced(log_record, "Log# 7", "Log# 8");
    for (const std::size_t chunk : {1000, 4096}) {
        const std::vector<view::CaptureItem> items = items_of(text, chunk);
        EXPECT_EQ(notes_of(items), std::vector<std::string>{"capture.txt:4:1: log record of line 2 (Log# 7): 'Device "
                                                            "Name' line due, found a line of 100020 bytes; shown as "
                                                            "partial [skipped]"});
        const std::vector<ordered_json> entries = entries_of(items);
        ASSERT_EQ(entries.size(), 2U);
        EXPECT_EQ(entries[0]["log"], 7); // broke off: what it has, partial
        EXPECT_EQ(entries[0]["partial"], true);
        // Only what was read before the break is given. The remaining lines of that record start
        // no entry of their own, and reading goes on at the next banner.
        EXPECT_EQ(entries[0]["record"], (ordered_json{{"dev_id", 16}}));
        EXPECT_EQ(entries[1]["log"], 8);
        EXPECT_FALSE(entries[1].contains("partial"));
    }
}

TEST_F(CaptureText, BlanksPastTheBoundAfterALineThatFitsAreNotPartOfIt)
{
    // The 20 bytes taken off are those of the label before the name, so label and name together
    // fill the bound exactly. A name longer by one byte would test the other case.
    const std::string fits(codec::CaptureReader::max_line_bytes - 20, 'n');
    const std::string text =
        "\xEF\xBB\xBF" + replaced(log_record, "Forwarding ASIC", fits + std::string(20000, ' ') + "\t");
    const std::vector<view::CaptureItem> items = items_of(text, 4096);
    EXPECT_EQ(notes_of(items), std::vector<std::string>{});
    const std::vector<ordered_json> entries = entries_of(items);
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_EQ(entries[0]["record"]["dev_name"], fits);
    EXPECT_EQ(entries[0]["line"], 1); // the byte-order mark is not part of the banner
}

TEST_F(CaptureText, LinesEndAtLfCrLfAndCrAlikeAndTheLastNeedsNone)
{
    // An empty line where a CR stands before CR LF; the last line without
    // an end.
    std::string text = replaced(log_record, "\n", "\r");
    text = "switch# show exception-log\r\r\n" + text + text;
    text.pop_back(); // the last record's blank line, without its end
    // Chunks of one byte part the CR from its LF each time, so the reader must remember the CR to
    // avoid counting two line ends.
    const std::vector<view::CaptureItem> items = items_of(text, 1);
    EXPECT_EQ(notes_of(items), std::vector<std::string>{});
    const std::vector<ordered_json> entries = entries_of(items);
    ASSERT_EQ(entries.size(), 2U);
    EXPECT_EQ(entries[0]["line"], 3);
    EXPECT_EQ(entries[1]["line"], 20);
    EXPECT_EQ(entries[1]["record"]["description"], "Packet buffer multi-bit ECC error");
}

TEST_F(CaptureText, ATextWithoutRecordsGivesNothing)
{
    // Asks for the items and not just the entries: a text without records must not give notes
    // either.
    EXPECT_TRUE(items_of("").empty());
    EXPECT_TRUE(items_of("\r\n\r\n").empty());
    EXPECT_TRUE(items_of("switch# show clock\n10:00:00\n00000000  7b 03 00 05\n").empty());
}

TEST_F(CaptureText, ARecordCutShortAtTheEndIsNoted)
{
    // Cut at the start of a line, so the description before it is complete. The note points to the
    // banner, 1:1, as the line that is due has no place in the text.
    const std::string text = log_record.substr(0, log_record.find("DSAP"));
    const std::vector<view::CaptureItem> items = items_of(text);
    EXPECT_EQ(notes_of(items),
              std::vector<std::string>{"capture.txt:1:1: log record of line 1 (Log# 7): the input ends before its "
                                       "'DSAP' line; shown as partial [skipped]"});
    const std::vector<ordered_json> entries = entries_of(items);
    ASSERT_EQ(entries.size(), 1U);
    // The record is told of twice, by the note and by this mark in the entry, so that a reader of
    // the entries alone does not take the absent members for ones the device did not print.
    EXPECT_EQ(entries[0]["partial"], true);
    EXPECT_TRUE(entries[0]["record"].contains("description"));
    EXPECT_FALSE(entries[0]["record"].contains("dsap"));
}

// A source that gives a few bytes, then cannot be read.
class FailingSource final : public codec::ByteSource {
public:
    std::size_t read(char *into, std::size_t size) override
    {
        if (given_)
            throw std::system_error(EIO, std::generic_category(), "cannot read");
        given_ = true;
        const std::string_view some = "*** Log# 0 ***\n";
        // Never more than the caller has room for. What does not fit is not kept for later, as the
        // next call throws.
        const std::size_t n = std::min(size, some.size());
        some.copy(into, n);
        return n;
    }

private:
    bool given_ = false;
};

TEST_F(CaptureText, WhatTheSourceThrowsComesThrough)
{
    FailingSource source;
    view::CaptureEntries entries(source, "capture.txt");
    view::CaptureItem item;
    // A banner alone does not make a record, so the very first next() has to read again, and that
    // second read throws. The error must reach the caller as it is, not end the input as if the
    // record had been cut short.
    EXPECT_THROW(entries.next(item), std::system_error);
}

} // namespace
