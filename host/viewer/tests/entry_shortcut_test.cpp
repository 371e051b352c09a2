// The shortcut of JSON entries: an entry of the common shape that it takes
// is the Entry that entry_from_json gives for the same text, and anything
// else it leaves to the general reader; the viewer's JSON source gives the
// same entries and messages as JsonStream and entry_from_json alone, in
// JSON Lines and in an array, whatever the chunks in which the bytes come.
#include "viewer/entry_shortcut.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "json/json_stream.h"
#include "text/byte_source.h"
#include "viewer/entry_from_json.h"
#include "viewer/json_source.h"

namespace {

using namespace exlog;

// The tables below copy this string through with() while they are themselves being built, so it
// has to stay defined above them: globals of one file are set up in the order of their
// definitions. Being a raw string, it holds the \n of the description as two characters, a JSON
// escape, and so the whole entry stays on one line.
const std::string common =
    R"({"data_type":"log","stamp":{"sec":1748736000,"usec":7},"record":{"syserr_code":"0x40030001","dev_id":1,)"
    R"("errtype":1,"dev_err_code":"0x00010123","phy_port_layer":3,"port_bit_map":[8,9,64],"dsap":-1,"uuid":0,)"
    R"("description":"Port 9 flapping: 0 transitions in 10 s\n","jiffies":0,"in_use":1,"time_sec":1748736000,)"
    R"("time_usec":0,"dev_inst":0}})";

// The common line with its first `from` replaced by `to`.
std::string with(const std::string &from, const std::string &to)
{
    // The search goes by the first match, so `from` has to be spelled closely enough to hit the
    // place meant. The quote that opens "sec":1748736000 keeps it from matching inside
    // "time_sec":1748736000, which holds the same digits later in the line.
    std::string line = common;
    const std::size_t at = line.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // A `from` that common does not hold gives the line unchanged, after the failure noted above;
    // replace() at npos would throw std::out_of_range while the tables are being built.
    return at == std::string::npos ? line : line.replace(at, from.size(), to);
}

// Lines that the shortcut takes.
const std::vector<std::string> taken_lines = {
    common,
    with(R"("data_type":"log")", R"("data_type":1027)"),
    with(R"("stamp":{"sec":1748736000,"usec":7},)", ""),
    with(R"("usec":7)", R"("usec":-5)"),
    with(R"(,"usec":7)", ""),
    with(R"("sec":1748736000)", R"("sec":"2025-06-01T00:00:00Z")"),
    with(R"("time_sec":1748736000)", R"("time_sec":"2025-06-01T00:00:00Z")"),
    with(R"("dev_id":1)", R"("dev_id":"0x10")"),
    with(R"("dev_id":1)", R"("dev_id":-0)"),
    with(R"("dsap":-1)", R"("dsap":-2147483648)"),
    with(R"("in_use":1)", R"("in_use":false)"),
    with(R"("in_use":1)", R"("in_use":true)"),
    with(R"("in_use":1)", R"("in_use":255)"),
    with(R"("port_bit_map":[8,9,64])", R"("port_bit_map":[])"),
    with(R"("port_bit_map":[8,9,64])", R"("port_bit_map":"0xff")"),
    with(R"("port_bit_map":[8,9,64])", R"("port_bit_map": [ 8 ,	9 ] )"),
    with(R"(Port 9 flapping)", R"(\"Port\" \/ 9\t\\\b\f\r)"),
    with(R"("Port 9 flapping: 0 transitions in 10 s\n")", "\"" + std::string(128, 'x') + "\""),
    with(R"("Port 9 flapping: 0 transitions in 10 s\n")", R"("")"),
    with(R"({"data_type")", R"({ "data_type" )"),
    R"({"data_type":"log","record":{}})",
    R"({"data_type":"report","stamp":{"sec":5},"record":{"uuid":1,"dev_id":2,"port_bit_map":[1,512],)"
    R"("inband_port_bit_map":[1,64],"description":"r","time_sec":3}})",
    R"({"data_type":1028,"record":{}})",
    // Fields out of the table's order, and back in it.
    R"({"data_type":"log","record":{"dev_inst":3,"syserr_code":"0x1","dev_id":2,"jiffies":4,"in_use":0}})",
    with(R"("port_bit_map":[8,9,64])", R"("port_bit_map":18446744073709551615)"),
    with(R"("port_bit_map":[8,9,64])", R"("port_bit_map":9999999999999999999)"),
    with(R"(Port 9 flapping)", "Port 9 flapping\x7f"),
    with(R"(Port 9 flapping)", R"(Port 9 flapping\\)"),
};

// Lines that it leaves to the general reader: faults, and shapes that are
// not its own.
const std::vector<std::string> left_lines = {
    with(R"("dev_id":1)", R"("dev_id":65536)"),
    with(R"("dev_id":1)", R"("dev_id":01)"),
    with(R"("dev_id":1)", R"("dev_id":1.0)"),
    with(R"("dev_id":1)", R"("dev_id":1e0)"),
    with(R"("dev_id":1)", R"("dev_id":null)"),
    with(R"("dev_id":1)", R"("dev_id":[1])"),
    with(R"("dev_id":1)", R"("dev_id":{})"),
    with(R"("dev_id":1)", R"("dev_id":99999999999999999999999)"),
    with(R"("dev_id":1)", R"("dev_id":1,"dev_id":2)"),
    with(R"("dev_id":1)", R"("dev_name":"Line card CPU","dev_id":1)"),
    with(R"("dev_id":1)", R"("dev_id":1,"bogus":1)"),
    with(R"("dev_id":1)", R"("dev\u005fid":1)"),
    with(R"("dsap":-1)", R"("dsap":-9223372036854775809)"),
    with(R"("in_use":1)", R"("in_use":256)"),
    with(R"("time_sec":1748736000)", R"("time_sec":"2025-13-01T00:00:00Z")"),
    with(R"("sec":1748736000)", R"("sec":1748736000,"utc":"2025-06-01T00:00:00Z")"),
    with(R"("sec":1748736000,)", ""),
    with(R"("usec":7)", R"("usec":7,"usec":8)"),
    with(R"("usec":7)", R"("usec":2147483648)"),
    with(R"(Port 9)", "Port \xC3\xA9"),
    with(R"(Port 9)", R"(Port \u00e9)"),
    with(R"(Port 9)", R"(Port \x)"),
    with(R"(Port 9)", "Port\t9"),
    with(R"("Port 9 flapping: 0 transitions in 10 s\n")", "\"" + std::string(129, 'x') + "\""),
    with(R"("port_bit_map":[8,9,64])", R"("port_bit_map":[7])"),
    with(R"("port_bit_map":[8,9,64])", R"("port_bit_map":[8,"9"])"),
    with(R"("port_bit_map":[8,9,64])", R"("port_bit_map":[8,])"),
    with(R"("data_type":"log")", R"("data_type":"x")"),
    with(R"("data_type":"log")", R"("data_type":7)"),
    with(R"("data_type":"log",)", ""),
    with(R"("data_type":"log")", R"("data_type":"log","data_type":"log")"),
    with(R"("record":{"syserr_code":"0x40030001",)", R"("bytes":"00 01","x":{)"),
    with(R"("syserr_code":"0x40030001")", R"("syserr_code":"0x1FFFFFFFF")"),
    with(R"("errtype":1)", R"("errtype":1,"errtype_text":"CATASTROPHIC")"),
    with(R"("stamp")", R"("source":"x","stamp")"),
    with(R"("stamp")", R"("slot":0,"stamp")"),
    with(R"("stamp")", R"("line":3,"stamp")"),
    with(R"("stamp")", R"("catalogue":"sample","stamp")"),
    with(R"("stamp")", R"("stamp":{"sec":1},"stamp")"),
    with(R"(}})", R"(})"),
    with(R"(}})", R"(},})"),
    R"({"record":{"dev_id":1},"data_type":"log"})",
    R"({"data_type":"report","record":{"port_bit_map":[0]}})",
    R"({"data_type":"log","record":"00 01"})",
    R"({"data_type":"log"})",
    R"({})",
    with(R"("port_bit_map":[8,9,64])", R"("port_bit_map":18446744073709551616)"),
    with(R"("port_bit_map":[8,9,64])", R"("port_bit_map":99999999999999999999)"),
    with(R"("dev_id":1)", R"("dev_idx":1)"),
    with(R"("dev_id":1)", R"("dev_i":1)"),
    with(R"("dev_id":1)", R"("dev_id" 1)"),
    with(R"("dev_id":1)", R"("dev_id" "errtype":1)"),
    with(R"(Port 9 flapping)", "Port 9 flapping\t"),
    with(R"(Port 9 flapping)", "Port 9 flapping \xC3\xA9"),
    with(R"(Port 9 flapping)", "Port 9 flapping\n more"),
};

// Compares member by member, so that a failure names the member that differs. A member added to
// Entry needs a line here, or the tests that rely on this function will not notice a difference in
// it.
void expect_same(const view::Entry &a, const view::Entry &b)
{
    EXPECT_EQ(a.source, b.source);
    EXPECT_EQ(a.number, b.number);
    EXPECT_EQ(a.place, b.place);
    EXPECT_EQ(a.device, b.device);
    EXPECT_EQ(a.data_type, b.data_type);
    EXPECT_EQ(a.stamp.sec, b.stamp.sec);
    EXPECT_EQ(a.stamp.usec, b.stamp.usec);
    EXPECT_EQ(a.bytes, b.bytes);
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(a.slot, b.slot);
    EXPECT_EQ(a.log_number, b.log_number);
    EXPECT_EQ(a.unreadable, b.unreadable);
    // An ASSERT, since the lines after it dereference both sides: if one entry has captured fields
    // and the other has none, this function ends here. It ends this function alone; the calling
    // test goes on.
    ASSERT_EQ(a.captured.has_value(), b.captured.has_value());
    if (a.captured) {
        EXPECT_EQ(exlog::view::captured_json(*a.captured), exlog::view::captured_json(*b.captured));
    }
}

// The entry that JsonStream and entry_from_json give for the text, read
// (entry_from_json never fails for the lines taken) as the `number`th of
// the input.
view::Entry general_entry(const std::string &text, std::size_t number)
{
    // The text is alone in its source, so the stream counts it as entry 1 whatever its position is
    // meant to be. The number and the place are therefore set afterwards: for number 12 the place
    // becomes "in.json, entry 12", which is what the shortcut has to write when it is told 12.
    codec::MemorySource source(text);
    codec::JsonStream stream(source);
    codec::JsonEntry json;
    EXPECT_TRUE(stream.next(json));
    EXPECT_EQ(json.number(), 1U);
    view::Entry entry = view::entry_from_json("in.json", json);
    entry.number = number;
    entry.place = "in.json, entry " + std::to_string(number);
    return entry;
}

TEST(EntryShortcut, TakesTheCommonShapesAsEntryFromJsonReadsThem)
{
    // One shortcut and one entry serve all the lines, so that anything left over from one line
    // would show up in the comparison of the next.
    view::EntryShortcut shortcut("in.json");
    view::Entry entry;
    for (const std::string &line : taken_lines) {
        SCOPED_TRACE(line);
        // Values that no line of the table gives are put in before each round. If take() set just
        // the members it finds in the text, these would remain and differ from the general
        // reader's fresh entry.
        entry.unreadable = "left from before";
        entry.slot = 3;
        // The order is fill(), take(), taken(): fill() names the entry to be written, take() gets
        // the text and the entry's number, and taken() tells how that take() went.
        shortcut.fill(entry);
        // The result is the count of bytes used. Two spaces and a second value follow the line,
        // and the count has to stop at the line's own closing brace, for the reader must know
        // where the next value starts. The ASSERT ends the test at the first line that is not
        // taken, as the entry would then hold nothing to compare.
        ASSERT_EQ(shortcut.take(line + "  {}", 12), line.size());
        EXPECT_TRUE(shortcut.taken());
        const view::Entry general = general_entry(line, 12);
        // Checks the table itself: a line that the general reader finds unreadable does not belong
        // among those taken, even if both sides gave the same fault.
        EXPECT_EQ(general.unreadable, "");
        expect_same(entry, general);
    }
}

TEST(EntryShortcut, LeavesAnyOtherTextToTheGeneralReader)
{
    view::EntryShortcut shortcut("in.json");
    view::Entry entry;
    // A mark in the entry to show whether a refused line has written to it. It is set once, before
    // the loop, so it has to outlast every fill() and every take() of the table.
    entry.place = "as it was";
    for (const std::string &line : left_lines) {
        SCOPED_TRACE(line);
        shortcut.fill(entry);
        // Zero bytes used is the sign that the text is left, with the whole of it still there for
        // the general reader to read from its start.
        EXPECT_EQ(shortcut.take(line, 2), 0U);
        EXPECT_FALSE(shortcut.taken());
        EXPECT_EQ(entry.place, "as it was");
    }
}

// Every line of both tables, one after the other.
std::vector<std::string> all_lines()
{
    // Since common is also the first of taken_lines, the list opens with two lines that are taken,
    // one straight after the other. From there the loop puts a taken line and a left line by
    // turns, which makes the source change between shortcut and general reader at nearly every
    // entry.
    std::vector<std::string> lines = {common};
    for (std::size_t i = 0; i < std::max(taken_lines.size(), left_lines.size()); ++i) {
        if (i < taken_lines.size())
            lines.push_back(taken_lines[i]);
        // The tables differ in length, hence a check of the index for each; once the shorter one
        // is used up, the rest of the longer one follows without a break.
        if (i < left_lines.size())
            lines.push_back(left_lines[i]);
    }
    return lines;
}

// Lines of JSON Lines alone: text that is no JSON, and values after one
// that the shortcut takes on the same line, whose places count its bytes.
const std::vector<std::string> more_lines = {
    R"({"data_type": nope})",
    common + " " + common,
    common + " " + left_lines[0],
    common + "\t" + common + " nope",
};

// What one run over an input gives. Entries and messages are kept in two lists, so each list's own
// order is compared, but not how messages fall between entries.
struct Reading {
    std::vector<view::Entry> entries;
    std::vector<std::string> messages;
};

// Runs the viewer's own source over the text, with `chunk` passed to the MemorySource to set how
// the bytes are handed over. The report's callback collects messages instead of printing them.
Reading through_json_source(const std::string &text, std::size_t chunk)
{
    Reading reading;
    view::Report report([&](const std::string &message) { reading.messages.push_back(message); });
    codec::MemorySource source(text, chunk);
    // The source and the report are declared before this, so they are destroyed after it and
    // outlive the reader that was given them.
    const std::unique_ptr<view::EntrySource> entries = view::json_source(source, "in.json", report);
    // The same Entry goes back to next() after its contents were moved out, so next() cannot count
    // on what it finds in there and has to set each member anew.
    for (view::Entry entry; entries->next(entry);)
        reading.entries.push_back(std::move(entry));
    return reading;
}

// The yardstick for through_json_source: the stream and entry_from_json with no shortcut between
// them, and messages put together by hand with the input's name in front.
Reading through_general_reader(const std::string &text)
{
    Reading reading;
    codec::MemorySource source(text);
    codec::JsonStream stream(source);
    codec::JsonEntry json;
    while (stream.can_continue()) {
        try {
            // False is the plain end of the input. A fault comes as an exception instead, and the
            // loop's condition then decides whether the stream can go on past it.
            if (!stream.next(json))
                break;
        } catch (const codec::JsonInputError &e) {
            reading.messages.push_back(std::string("in.json:") + e.what());
            continue;
        }
        // Stands outside the try, so that an exception from entry_from_json would fail the test
        // and not pass for a message of the stream.
        reading.entries.push_back(view::entry_from_json("in.json", json));
    }
    return reading;
}

TEST(JsonSource, GivesWithTheShortcutWhatTheGeneralReaderGives)
{
    const std::vector<std::string> lines = all_lines();
    std::string json_lines;
    std::string array = "[";
    // In the array, elements 1 and 2 each start a line, while element 3 follows ", " on the line
    // of element 2, and so on by threes. Places given in messages thus have to be right both at
    // the start of a line and in the middle of one.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        json_lines += lines[i] + "\n";
        // At i = 4, 13, 22 and 31 the quotient i / 9 is 0, 1, 2 and 3, which picks the four extra
        // lines in turn; at i = 40 it is 4 and the first comes round again.
        if (i % 9 == 4)
            json_lines += more_lines[i / 9 % more_lines.size()] + "\n";
        // Elements on a line of their own and on the line of the one before.
        array += (i == 0 ? "" : i % 3 == 0 ? ", " : ",\n") + lines[i];
    }
    array += "]\n";
    // The third text is the first without its last newline, so that its last entry is ended by the
    // end of the input.
    for (const std::string &text : {json_lines, array, json_lines.substr(0, json_lines.size() - 1)}) {
        // Read once for each text and then held against every chunk size.
        const Reading general = through_general_reader(text);
        // Chunks of 1 and 7 bytes cut through names, numbers and escapes. 300 is a little less
        // than the length of the common line, so that line does not fit into one chunk, while 4096
        // holds several. The -1 turns into the largest std::size_t, more than the length of any
        // text here.
        for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{300}, std::size_t{4096},
                                        static_cast<std::size_t>(-1)}) {
            SCOPED_TRACE(text.substr(0, 1) + " in chunks of " + std::to_string(chunk));
            const Reading shortcut = through_json_source(text, chunk);
            EXPECT_EQ(shortcut.messages, general.messages);
            // An ASSERT, because the loop after it indexes both lists by the same i.
            ASSERT_EQ(shortcut.entries.size(), general.entries.size());
            for (std::size_t i = 0; i < general.entries.size(); ++i) {
                SCOPED_TRACE(i);
                expect_same(shortcut.entries[i], general.entries[i]);
            }
        }
    }
}

} // namespace
