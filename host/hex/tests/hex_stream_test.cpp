// Hex text as a stream: several dumps or blocks pasted one after another
// are several entries, the same however the source cuts the text; a bad
// line breaks off its entry and the next entry reads; a '*' run comes in
// pieces, however long.
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "text/byte_source.h"
#include "hex/hex_stream.h"
#include "hex/hex_text.h"

namespace {

using exlog::codec::FileSource;
using exlog::codec::HexChunk;
using exlog::codec::HexStream;
using exlog::codec::HexTextError;
using exlog::codec::MemorySource;

// Two lower-case digits a byte, high half first and nothing between them, so that the bytes of
// several chunks can be joined by plain appending. Input in upper case shows in lower case too.
std::string hex_of(const std::vector<unsigned char> &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        // The high four bits pick the first digit and the low four the second: 0xe1 gives 14 and
        // 1, so "e1".
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// What a stream gives, an entry or an error a line: "entry 3: 6162" for an
// entry that begins on line 3, "error: line 4, column 1: ...".
std::vector<std::string> events_of(HexStream &stream)
{
    // The last element of `events` grows while an entry is read; `in_entry` tells whether that
    // element is an entry, and not an error, so that bytes may be added to it.
    std::vector<std::string> events;
    bool in_entry = false;
    HexChunk chunk;
    for (;;) {
        try {
            // Only false ends the loop. A throw does not end the stream, so the next round asks it
            // again and shows what it reads after the bad line.
            if (!stream.next(chunk))
                break;
        } catch (const HexTextError &e) {
            events.push_back(std::string("error: ") + e.what());
            // The error breaks its entry off, so bytes that came now without a new start would
            // belong to none. Clearing the flag makes such bytes a test failure below.
            in_entry = false;
            continue;
        }
        // Checked on every chunk of every text that goes through here, so a table row also tests
        // the bound on a chunk and that its line was set.
        EXPECT_LE(chunk.bytes.size(), HexStream::max_chunk_bytes);
        EXPECT_GE(chunk.line, 1U);
        // A start opens a new event even where the chunk has no bytes, which is how "entry 1: "
        // with nothing after it comes about. The number is the line of the first chunk, not a
        // count of entries.
        if (chunk.starts_entry) {
            events.push_back("entry " + std::to_string(chunk.line) + ": ");
            in_entry = true;
        } else if (!in_entry) {
            // ADD_FAILURE does not leave the function. The `continue` keeps the bytes from being
            // added to an error's text, or to the back of an empty vector.
            ADD_FAILURE() << "bytes of line " << chunk.line << " outside an entry";
            continue;
        }
        // Later chunks of the same entry land in the same string, so an event does not show how an
        // entry was cut into chunks; ALineAChunk looks at that.
        events.back() += hex_of(chunk.bytes);
    }
    return events;
}

// `chunk` is the most bytes that the source gives at one read. The default, the largest size_t,
// leaves the cutting to the reader's own buffer.
std::vector<std::string> events_of(const std::string &text, std::size_t chunk = static_cast<std::size_t>(-1))
{
    // The stream's reader keeps a reference to the source, so the source is declared first and
    // outlives it.
    MemorySource source(text, chunk);
    HexStream stream(source);
    return events_of(stream);
}

// The 77 bytes of hex_text_test's sample, in hex.
const std::string sample = "5374616d700001027c6261727cff7f8020656e64" + std::string(104, '0') + "7461696c21";

const std::string hexdump_c = "00000000  53 74 61 6d 70 00 01 02  7c 62 61 72 7c ff 7f 80  |Stamp...|bar|...|\n"
                              "00000010  20 65 6e 64 00 00 00 00  00 00 00 00 00 00 00 00  | end............|\n"
                              "00000020  00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00  |................|\n"
                              "*\n"
                              "00000040  00 00 00 00 00 00 00 00  74 61 69 6c 21           |........tail!|\n"
                              "0000004d\n";

const std::string xxd = "00000000: 5374 616d 7000 0102 7c62 6172 7cff 7f80  Stamp...|bar|...\n"
                        "00000010: 2065 6e64 0000 0000 0000 0000 0000 0000   end............\n"
                        "00000020: 0000 0000 0000 0000 0000 0000 0000 0000  ................\n"
                        "00000030: 0000 0000 0000 0000 0000 0000 0000 0000  ................\n"
                        "00000040: 0000 0000 0000 0000 7461 696c 21         ........tail!\n";

// Lines 2 and 3 of xxd: bytes 0x10 to 0x30 of the sample.
const std::string xxd_middle = "00000010: 2065 6e64 0000 0000 0000 0000 0000 0000   end............\n"
                               "00000020: 0000 0000 0000 0000 0000 0000 0000 0000  ................\n";

std::string with_crlf(const std::string &text)
{
    // HexReader cuts lines at the line feed alone, so each carriage return stays at the end of its
    // line as a blank that the line reader must pass over.
    std::string out;
    for (char c : text)
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// One case of the tables below, with its events in the form that events_of gives.
struct StreamRow {
    // Becomes the end of the test's name, so it holds only letters, digits and underscores and is
    // used once within its table.
    const char *name;
    std::string text;
    std::vector<std::string> events;
};

// GoogleTest finds this by the type's namespace. It puts the row's name in the messages, where it
// would otherwise print the raw bytes of the struct.
void PrintTo(const StreamRow &row, std::ostream *os)
{
    *os << row.name;
}

// Shared by two tables, Pasted and WholeXxdLines, so each row of both goes through the one TEST_P
// below.
class HexStreams : public testing::TestWithParam<StreamRow> {};

// The same entries and errors whole, and with every source chunk of 1 to 7
// bytes, as a slow pipe may cut the text.
TEST_P(HexStreams, GiveTheEntriesInAnyChunks)
{
    const StreamRow &row = GetParam();
    // The whole text fits in the reader's buffer here, so a line of xxd's with sixteen bytes can
    // be read in place by read_whole_xxd_line where it continues an entry.
    EXPECT_EQ(events_of(row.text), row.events);
    // With at most 7 bytes in the buffer at a time, the 67 characters and line feed that the
    // reading in place needs are not there. These rounds therefore go through the general reading,
    // and the same expected events hold the two ways to the same result.
    for (std::size_t chunk = 1; chunk <= 7; ++chunk)
        EXPECT_EQ(events_of(row.text, chunk), row.events) << "source chunks of " << chunk << " bytes";
}

INSTANTIATE_TEST_SUITE_P(
    Pasted, HexStreams,
    testing::Values(
        StreamRow{"nothing", "", {}},
        StreamRow{"blank_lines", " \n\t\r\n\n", {}},
        StreamRow{"two_xxd_dumps", xxd + xxd, {"entry 1: " + sample, "entry 6: " + sample}},
        StreamRow{"two_hexdump_c_dumps", hexdump_c + hexdump_c, {"entry 1: " + sample, "entry 7: " + sample}},
        StreamRow{"two_hexdump_c_dumps_crlf", with_crlf(hexdump_c + hexdump_c),
                  {"entry 1: " + sample, "entry 7: " + sample}},
        StreamRow{"two_xxd_dumps_after_byte_order_mark", "\xEF\xBB\xBF" + xxd + "\n" + xxd,
                  {"entry 1: " + sample, "entry 7: " + sample}},
        StreamRow{"two_plain_blocks", "de ad\nbe:ef\n\n\n01 0203\n", {"entry 1: deadbeef", "entry 5: 010203"}},
        StreamRow{"plain_blocks_crlf_without_last_line_feed", "\r\nde ad\r\n \r\n\r\n01\r\n02",
                  {"entry 2: dead", "entry 5: 0102"}},
        StreamRow{"xxd_from_the_middle_then_from_0", xxd_middle + xxd,
                  {"entry 1: " + sample.substr(32, 64), "entry 3: " + sample}},
        StreamRow{"hexdump_c_from_the_middle_then_from_0",
                  "00000040  00 00 00 00 00 00 00 00  74 61 69 6c 21           |........tail!|\n0000004d\n" +
                      hexdump_c,
                  {"entry 1: 00000000000000007461696c21", "entry 3: " + sample}},
        // Offset 0 after no bytes continues the entry; an entry without
        // bytes still shows.
        StreamRow{"offset_0_after_no_bytes", "00000000:\n00000000: 61  a\n", {"entry 1: 61"}},
        StreamRow{"entry_without_bytes", "00000010:\n00000000: 61  a\n", {"entry 1: ", "entry 2: 61"}},
        StreamRow{"blank_lines_inside_an_offset_dump", "00000000: 61  a\n\n\n00000001: 62  b\n", {"entry 1: 6162"}},
        // After a bad line, the lines of its entry give nothing; the next
        // entry reads.
        StreamRow{"bad_xxd_line_then_next_dump",
                  "00000000: 6162  ab\n00000002: zz  ..\n00000004: 6364  cd\n00000000: 65  e\n",
                  {"entry 1: 6162", "error: line 2, column 11: 'z' is not a hex digit", "entry 4: 65"}},
        StreamRow{"offsets_not_following_then_next_dump",
                  "00000000  61 62  |ab|\n00000004  63  |c|\n00000005  64  |d|\n00000000  65  |e|\n00000001\n",
                  {"entry 1: 6162", "error: line 2, column 1: offset 0x4 where the bytes above end at 0x2",
                   "entry 4: 65"}},
        StreamRow{"bad_first_line_of_a_dump",
                  "00000000: 61  a\n00000000: zz\n00000001: 62  b\n00000000: 63  c\n",
                  {"entry 1: 61", "error: line 2, column 11: 'z' is not a hex digit", "entry 4: 63"}},
        StreamRow{"repeat_not_closed_before_next_dump", "00000000  61 62  |ab|\n*\n  00000000  63  |c|\n00000001\n",
                  {"entry 1: 6162",
                   "error: line 3, column 3: the '*' on line 2 is followed by offset 0, which begins another dump, and "
                   "not by the offset where its run ends, so how often the line repeats is unknown",
                   "entry 3: 63"}},
        StreamRow{"repeat_not_closed_at_the_end", "00000000  61 62  |ab|\n*\n",
                  {"entry 1: 6162", "error: line 3, column 1: the '*' on line 2 is not followed by an offset, so how "
                                    "often the line repeats is unknown"}},
        // Offsets do not wrap round to 0: that 0 is no new dump.
        StreamRow{"offset_wraps_round_then_next_dump",
                  "ffffffffffffffff: 00  .\n0000000000000000: 01  .\n0000000000000001: 02  .\n00000000: 03  .\n",
                  {"entry 1: 00",
                   "error: line 2, column 1: offset 0x0 follows a byte at offset 0xffffffffffffffff, the last that "
                   "an offset can give",
                   "entry 4: 03"}},
        StreamRow{"control_byte_then_next_dump",
                  "00000000  61 62  |ab|\n00000002  \x1b[1m63  |c|\n00000000  64  |d|\n",
                  {"entry 1: 6162",
                   "error: line 2, column 11: '\\x1B' is a control byte; hex text holds none but blanks and line "
                   "breaks",
                   "entry 3: 64"}},
        // A line refused for a control byte tells no form: the next block is read afresh.
        StreamRow{"control_byte_on_the_first_line_then_a_dump", "de\x07\n\n00000000: 61  a\n",
                  {"error: line 1, column 3: '\\x07' is a control byte; hex text holds none but blanks and line "
                   "breaks",
                   "entry 3: 61"}},
        StreamRow{"bad_plain_block_then_next", "de xy\nab\n\nbe ef\n",
                  {"error: line 1, column 4: 'x' is not a hex digit", "entry 4: beef"}},
        StreamRow{"xxd_lines_in_plain_hex", "de ad\n\n00000002: be ef\n00000004: 01\n\n02\n",
                  {"entry 1: dead",
                   "error: line 3, column 1: '00000002:' is an offset as xxd prints it, but line 1 has no offset "
                   "column; every line must be in the form of the first",
                   "entry 6: 02"}},
        // A first line that tells no form: the next block is read afresh.
        StreamRow{"no_form_then_a_dump", "00000000:00 01\n00000002:02 03\n\n00000000: 61  a\n00000001: 62  b\n",
                  {"error: line 1, column 1: '00000000:' may be an offset glued to data: xxd puts a space after the "
                   "colon of an offset, so copy the dump as xxd prints it, or put spaces between the bytes of data",
                   "entry 4: 6162"}},
        StreamRow{"after_byte_order_mark_no_column", "\xEF\xBB\xBF" "de xy\n\n01\n",
                  {"error: line 1, column 4: 'x' is not a hex digit", "entry 3: 01"}}),
    [](const testing::TestParamInfo<StreamRow> &info) { return std::string(info.param.name); });

// xxd's lines of sixteen bytes from "abcdefghijklmnop", at offsets 0x00,
// 0x10, 0x20 and so on: most lines of a long dump, which are read in
// place, one after another.
std::string alphabet_lines(std::size_t count, std::size_t first = 0)
{
    // `first` counts lines, not bytes: alphabet_lines(1, 3) is the single line at offset 0x30.
    // Calls can thus be joined to leave a gap, go back, or make room for a '*'.
    std::string text;
    char offset[16];
    for (std::size_t i = first; i < first + count; ++i) {
        // Eight digits, a colon and a space make 10 characters, and eight groups with seven spaces
        // between them make 39. After two more spaces the text column starts at column 52, which
        // is the column that the errors about it name, and its 16 characters end the line at 67,
        // the length that whole_xxd_line_chars asks for.
        std::snprintf(offset, sizeof offset, "%08zx", 16 * i);
        text += std::string(offset) + ": 6162 6364 6566 6768 696a 6b6c 6d6e 6f70  abcdefghijklmnop\n";
    }
    return text;
}

// The bytes of that many lines of alphabet_lines, 32 digits a line. The offsets do not show in
// them, so the count alone matters, also where a '*' gives some of the lines.
std::string alphabet_bytes(std::size_t lines)
{
    std::string hex;
    for (std::size_t i = 0; i < lines; ++i)
        hex += "6162636465666768696a6b6c6d6e6f70";
    return hex;
}

// Lines next to them that are not quite such lines read as they always
// have: the same bytes, or the same error, as in chunks of a few bytes.
INSTANTIATE_TEST_SUITE_P(
    WholeXxdLines, HexStreams,
    testing::Values(
        StreamRow{"many_lines", alphabet_lines(40), {"entry 1: " + alphabet_bytes(40)}},
        StreamRow{"upper_case_digits",
                  alphabet_lines(2) + "00000020: 6162 6364 6566 6768 696A 6B6C 6D6E 6F70  abcdefghijklmnop\n" +
                      alphabet_lines(1, 3),
                  {"entry 1: " + alphabet_bytes(4)}},
        StreamRow{"space_and_dot_in_the_column",
                  alphabet_lines(1) + "00000010: 2000 0102 0304 0506 0708 090a 0b0c 0d20   .............. \n" +
                      "00000020: 6162 6364 6566 6768 696a 6b6c 6d6e 6f70  abcdefghijklmnop\n",
                  {"entry 1: " + alphabet_bytes(1) + "200001020304050607080" + "90a0b0c0d20" + alphabet_bytes(1)}},
        StreamRow{"column_without_its_trailing_space",
                  alphabet_lines(1) + "00000010: 6162 6364 6566 6768 696a 6b6c 6d6e 6f20  abcdefghijklmno\n" +
                      alphabet_lines(1, 2),
                  {"entry 1: " + alphabet_bytes(1) + "6162636465666768696a6b6c6d6e6f20" + alphabet_bytes(1)}},
        StreamRow{"blanks_after_the_column", alphabet_lines(2) + with_crlf(alphabet_lines(1, 2)) +
                                                 "00000030: 6162 6364 6566 6768 696a 6b6c 6d6e 6f70  abcdefghijklmnop \n",
                  {"entry 1: " + alphabet_bytes(4)}},
        StreamRow{"tab_between_groups",
                  alphabet_lines(1) + "00000010: 6162 6364 6566 6768\t696a 6b6c 6d6e 6f70  abcdefghijklmnop\n",
                  {"entry 1: " + alphabet_bytes(2)}},
        StreamRow{"column_of_bytes_at_the_edges_of_printable",
                  alphabet_lines(1) + "00000010: 1f20 7e7f 80ff 2e41 5a61 7a30 3940 5b60  . ~....AZaz09@[`\n" +
                      alphabet_lines(1, 2),
                  {"entry 1: " + alphabet_bytes(1) + "1f207e7f80ff2e415a617a3039405b60" + alphabet_bytes(1)}},
        StreamRow{"upper_case_offset", alphabet_lines(10) + "000000A0: 6162 6364 6566 6768 696a 6b6c 6d6e 6f70  abcdefghijklmnop\n",
                  {"entry 1: " + alphabet_bytes(11)}},
        StreamRow{"column_with_a_dot_for_a_printable_byte",
                  alphabet_lines(1) + "00000010: 6162 6364 6566 6768 696a 6b6c 6d6e 6f70  abcdefgh.jklmnop\n",
                  {"entry 1: " + alphabet_bytes(1),
                   "error: line 2, column 52: the text column does not show the bytes before it "
                   "(abcdefghijklmnop); a dump of swapped words, such as xxd -e prints, reads wrong"}},
        // Read digit by digit, a colon ends a group.
        StreamRow{"colon_inside_a_group",
                  alphabet_lines(1) + "00000010: 6162 6364 6566 6768 696: 6b6c 6d6e 6f70  abcdefghijklmnop\n",
                  {"entry 1: " + alphabet_bytes(1),
                   "error: line 2, column 31: the group '696' has an odd number of hex digits"}},
        StreamRow{"column_with_a_byte_past_ascii",
                  alphabet_lines(1) + "00000010: 6162 6364 6566 6768 696a 6b6c 6d6e 6fe1  abcdefghijklmno\xe1\n",
                  {"entry 1: " + alphabet_bytes(1),
                   "error: line 2, column 52: the text column does not show the bytes before it "
                   "(abcdefghijklmno.); a dump of swapped words, such as xxd -e prints, reads wrong"}},
        StreamRow{"letter_between_groups",
                  alphabet_lines(1) + "00000010: 6162 6364 6566 6768x696a 6b6c 6d6e 6f70  abcdefghijklmnop\n",
                  {"entry 1: " + alphabet_bytes(1), "error: line 2, column 30: 'x' is not a hex digit"}},
        StreamRow{"offset_of_more_digits",
                  alphabet_lines(1) + "0000000010: 6162 6364 6566 6768 696a 6b6c 6d6e 6f70  abcdefghijklmnop\n",
                  {"entry 1: " + alphabet_bytes(2)}},
        StreamRow{"last_line_without_a_line_feed",
                  alphabet_lines(1) + "00000010: 6162 6364 6566 6768 696a 6b6c 6d6e 6f70  abcdefghijklmnop",
                  {"entry 1: " + alphabet_bytes(2)}},
        StreamRow{"offset_0_begins_another_dump", alphabet_lines(3) + alphabet_lines(2),
                  {"entry 1: " + alphabet_bytes(3), "entry 4: " + alphabet_bytes(2)}},
        StreamRow{"blank_line_between_lines", alphabet_lines(2) + "\n" + alphabet_lines(1, 2),
                  {"entry 1: " + alphabet_bytes(3)}},
        StreamRow{"offset_that_skips_a_line", alphabet_lines(2) + alphabet_lines(1, 3),
                  {"entry 1: " + alphabet_bytes(2),
                   "error: line 3, column 1: offset 0x30 where the bytes above end at 0x20"}},
        StreamRow{"offset_that_goes_back", alphabet_lines(2) + alphabet_lines(1, 1),
                  {"entry 1: " + alphabet_bytes(2),
                   "error: line 3, column 1: offset 0x10 where the bytes above end at 0x20"}},
        StreamRow{"column_of_other_bytes",
                  alphabet_lines(2) + "00000020: 6162 6364 6566 6768 696a 6b6c 6d6e 6f70  abcdefghijklmnoq\n",
                  {"entry 1: " + alphabet_bytes(2),
                   "error: line 3, column 52: the text column does not show the bytes before it "
                   "(abcdefghijklmnop); a dump of swapped words, such as xxd -e prints, reads wrong"}},
        StreamRow{"bad_digit_in_the_last_group",
                  alphabet_lines(2) + "00000020: 6162 6364 6566 6768 696a 6b6c 6d6e 6fz0  abcdefghijklmnop\n" +
                      alphabet_lines(1),
                  {"entry 1: " + alphabet_bytes(2), "error: line 3, column 48: 'z' is not a hex digit",
                   "entry 4: " + alphabet_bytes(1)}},
        StreamRow{"control_byte_in_the_column",
                  alphabet_lines(2) + "00000020: 6162 6364 6566 6768 696a 6b6c 6d6e 6f70  abcdefghijklmno\x1b\n",
                  {"entry 1: " + alphabet_bytes(2),
                   "error: line 3, column 67: '\\x1B' is a control byte; hex text holds none but blanks and line "
                   "breaks"}},
        StreamRow{"repeat_between_lines", alphabet_lines(2) + "*\n" + alphabet_lines(2, 4),
                  {"entry 1: " + alphabet_bytes(6)}}),
    [](const testing::TestParamInfo<StreamRow> &info) { return std::string(info.param.name); });

// The characters just outside the ranges of hex digits, and bytes past
// ASCII, are no digits, in the offset as in a group: the line is refused
// as it is in chunks of a few bytes.
TEST(HexStream, CharactersNextToTheDigitsAreNoDigits)
{
    // The line at offset 0x10, with its line feed, so that unchanged it would continue the entry
    // that the line at offset 0 begins.
    const std::string line = alphabet_lines(1, 1);
    // '/' and ':' stand on either side of '0' to '9', '@' and 'G' of 'A' to 'F', and '`' and 'g'
    // of 'a' to 'f'. The byte 0xb0 is '0' with its high bit set, which a test that dropped that
    // bit would take for a digit.
    for (const char c : std::string("/:@G`g\x80\xb0\xff")) {
        // Counted from 0: the fourth digit of the offset, the second digit of the first group, and
        // the last digit of the last group, so both ends of the digits are tried.
        for (const std::size_t at : {std::size_t{3}, std::size_t{11}, std::size_t{48}}) {
            std::string bad = line;
            bad[at] = c;
            // The third line is again at offset 0, so it begins an entry of its own and shows that
            // the bad line cost nothing beyond its own entry.
            const std::string text = alphabet_lines(1) + bad + alphabet_lines(1);
            const std::vector<std::string> events = events_of(text);
            // The first reading can try the line in place and the second cannot, so equal events
            // mean that both refuse it with the same message. The cast to unsigned char makes 0x80
            // print as 128 also where char is signed.
            EXPECT_EQ(events, events_of(text, 5)) << "character " << int{static_cast<unsigned char>(c)} << " at " << at;
            // An assertion that leaves the test, as the lines below index into the events.
            ASSERT_EQ(events.size(), 3U);
            EXPECT_EQ(events[0], "entry 1: " + alphabet_bytes(1));
            // rfind with position 0 looks only at the start, so a result of 0 means that the error
            // begins this way. The column and the rest are left open because they differ with the
            // character: a ':' inside a group ends the group, for example, where a 'g' is a bad
            // digit.
            EXPECT_EQ(events[1].rfind("error: line 2, column ", 0), 0U) << events[1];
            EXPECT_EQ(events[2], "entry 3: " + alphabet_bytes(1));
        }
    }
}

// Each line gives a chunk of its own, however the source cuts the text.
TEST(HexStream, ALineAChunk)
{
    // Nine lines: 1 to 3 are whole, 4 has two bytes, 5 and 6 begin a new dump at offset 0, 7 is
    // the '*', and 8 and 9 stand at offsets 0x40 and 0x50.
    const std::string text = alphabet_lines(3) + "00000030: 6162  ab\n" + alphabet_lines(2) + "*\n" +
                             alphabet_lines(2, 4);
    const auto chunks_of = [&](std::size_t cut) {
        MemorySource source(text, cut);
        HexStream stream(source);
        HexChunk chunk;
        std::vector<std::string> chunks;
        // The same chunk object is used for each call, so a line of two bytes after one of sixteen
        // also shows that old bytes do not stay in it, and the lines after a start that its flag
        // is cleared.
        while (stream.next(chunk))
            chunks.push_back(std::to_string(chunk.line) + (chunk.starts_entry ? " starts: " : ": ") +
                             hex_of(chunk.bytes));
        return chunks;
    };
    const std::string line = alphabet_bytes(1);
    const std::vector<std::string> expected{"1 starts: " + line, "2: " + line, "3: " + line, "4: 6162",
                                            "5 starts: " + line, "6: " + line, "7: " + line + line,
                                            "8: " + line, "9: " + line};
    EXPECT_EQ(chunks_of(static_cast<std::size_t>(-1)), expected);
    // Cut at 5 bytes, each line is gathered over several reads and must still come out as one
    // chunk.
    EXPECT_EQ(chunks_of(5), expected);
}

// A '*' that stands for 10 MB comes in pieces of at most max_chunk_bytes,
// never whole, and the dump after it reads.
TEST(HexStream, LongRunInPieces)
{
    const std::string text = "00000000  61 62 63 64 65 66 67 68  69 6a 6b 6c 6d 6e 6f 70  |abcdefghijklmnop|\n*\n"
                             "00989680\n"
                             "00000000  71 72  |qr|\n00000002\n";
    // A multiple of 16, so the run is a whole number of repeated lines.
    const std::uint64_t run_end = 10'000'000;
    MemorySource source(text, 5);
    HexStream stream(source);
    HexChunk chunk;
    ASSERT_TRUE(stream.next(chunk));
    EXPECT_TRUE(chunk.starts_entry);
    EXPECT_EQ(chunk.line, 1U);
    ASSERT_EQ(chunk.bytes.size(), 16U);
    std::uint64_t at = 16;
    std::size_t pieces = 0;
    while (at < run_end) {
        // The checks in this loop leave the test when they fail. One that let it go on could spin
        // for ever on a stream that gives no more bytes.
        ASSERT_TRUE(stream.next(chunk));
        ASSERT_FALSE(chunk.starts_entry);
        EXPECT_EQ(chunk.line, 2U);
        // Each piece is full except the last, which has what is left: after 2441 pieces of 4096
        // bytes, 1648 remain.
        ASSERT_EQ(chunk.bytes.size(), std::min<std::uint64_t>(HexStream::max_chunk_bytes, run_end - at));
        // `at` runs on from piece to piece, so the letters must follow across the joins as well.
        // It is stepped on in the comparison, which is why the message names `at - 1`.
        for (unsigned char b : chunk.bytes)
            if (b != 'a' + at++ % 16)
                FAIL() << "byte " << at - 1 << " is " << int{b};
        ++pieces;
    }
    // Division rounded up, which gives 2442 pieces.
    EXPECT_EQ(pieces, (run_end - 16 + HexStream::max_chunk_bytes - 1) / HexStream::max_chunk_bytes);
    ASSERT_TRUE(stream.next(chunk));
    EXPECT_TRUE(chunk.starts_entry);
    EXPECT_EQ(chunk.line, 4U);
    EXPECT_EQ(hex_of(chunk.bytes), "7172");
    EXPECT_FALSE(stream.next(chunk));
}

// A line's own bytes beyond max_chunk_bytes come in pieces too; a line up
// to max_line_bytes reads, a longer one is refused where it passes the
// bound, and the next entry reads.
TEST(HexStream, LongLines)
{
    // As many digits as a line may have characters, the line feed not counted: 524,288 bytes,
    // given in 128 full chunks that events_of joins again. The line is also longer than the
    // reader's buffer, so it has to be gathered over many refills.
    const std::string longest(HexStream::max_line_bytes, '0');
    const std::vector<std::string> events = events_of(longest + "\n\n61\n");
    ASSERT_EQ(events.size(), 2U);
    // The bytes written as hex are the input itself, as the line has no separators.
    EXPECT_EQ(events[0], "entry 1: " + longest);
    EXPECT_EQ(events[1], "entry 3: 61");

    // The offset 1 follows from the single byte above, so the line fails by its length alone. The
    // offset, colon and space put it ten characters past the bound, and the error names the first
    // column past it, 1048576 + 1.
    const std::string too_long = "00000001: " + std::string(HexStream::max_line_bytes, '6') + "\n";
    EXPECT_EQ(events_of("00000000: 61  a\n" + too_long + "00000000: 62  b\n"),
              (std::vector<std::string>{"entry 1: 61",
                                        "error: line 2, column 1048577: the line runs on past 1048576 bytes, far "
                                        "longer than a line of any dump, and is not read",
                                        "entry 3: 62"}));
}

// A reader that needs no more of an entry passes over the rest of it, a
// '*' of 2^64 bytes included, and reads the next.
TEST(HexStream, SkipEntry)
{
    // The '*' stands for the bytes from 0x10 up to 0xfffffffffffffff0, which is 2^64 - 32 of them,
    // and the line that closes it fills the offsets to the very last. Giving out such a run would
    // not end in any useful time.
    const std::string text = "00000000  61 62 63 64 65 66 67 68  69 6a 6b 6c 6d 6e 6f 70  |abcdefghijklmnop|\n*\n"
                             "fffffffffffffff0  61 62 63 64 65 66 67 68  69 6a 6b 6c 6d 6e 6f 70  |abcdefghijklmnop|\n"
                             "00000000  71 72  |qr|\n";
    MemorySource source(text);
    HexStream stream(source);
    HexChunk chunk;
    ASSERT_TRUE(stream.next(chunk));
    ASSERT_TRUE(stream.next(chunk));
    EXPECT_EQ(chunk.line, 2U);
    EXPECT_EQ(chunk.bytes.size(), HexStream::max_chunk_bytes);
    stream.skip_entry();
    ASSERT_TRUE(stream.next(chunk));
    EXPECT_TRUE(chunk.starts_entry);
    EXPECT_EQ(chunk.line, 4U);
    EXPECT_EQ(hex_of(chunk.bytes), "7172");
    EXPECT_FALSE(stream.next(chunk));

    MemorySource plain("de ad\nbe ef\n\n01\n");
    HexStream blocks(plain);
    ASSERT_TRUE(blocks.next(chunk));
    blocks.skip_entry();
    ASSERT_TRUE(blocks.next(chunk));
    EXPECT_TRUE(chunk.starts_entry);
    EXPECT_EQ(chunk.line, 4U);
    EXPECT_FALSE(blocks.next(chunk));
}

// A reader that counts an entry's bytes past those it holds passes over a
// '*' run at once, told how many bytes it held, 2^64 of them or not; the
// '*' line's own bytes and the lines after it come as before.
TEST(HexStream, SkipRun)
{
    const std::string text = "00000000  61 62 63 64 65 66 67 68  69 6a 6b 6c 6d 6e 6f 70  |abcdefghijklmnop|\n*\n"
                             "fffffffffffffe00  61 62 63 64 65 66 67 68  69 6a 6b 6c 6d 6e 6f 70  |abcdefghijklmnop|\n"
                             "00000000  71 72  |qr|\n";
    MemorySource source(text, 3);
    HexStream stream(source);
    HexChunk chunk;
    ASSERT_TRUE(stream.next(chunk));
    EXPECT_EQ(chunk.bytes.size(), 16U);
    EXPECT_EQ(stream.skip_run(), 0U) << "a line's own bytes are no run";
    ASSERT_TRUE(stream.next(chunk));
    EXPECT_EQ(chunk.line, 2U);
    EXPECT_EQ(chunk.bytes.size(), HexStream::max_chunk_bytes);
    EXPECT_EQ(stream.skip_run(), 0xfffffffffffffe00U - 16 - HexStream::max_chunk_bytes);
    // The first call set what is left of the run to 0, so calling again counts nothing twice.
    EXPECT_EQ(stream.skip_run(), 0U) << "and passed over once";
    // Unlike skip_entry, this leaves the bytes of the line that closed the '*' waiting. They
    // continue the same entry, so the chunk is not marked as a start.
    ASSERT_TRUE(stream.next(chunk));
    EXPECT_FALSE(chunk.starts_entry);
    EXPECT_EQ(chunk.line, 3U);
    EXPECT_EQ(hex_of(chunk.bytes), "6162636465666768696a6b6c6d6e6f70");
    ASSERT_TRUE(stream.next(chunk));
    EXPECT_TRUE(chunk.starts_entry);
    EXPECT_EQ(hex_of(chunk.bytes), "7172");
    EXPECT_FALSE(stream.next(chunk));
}

// From a file as from memory.
TEST(HexStream, ReadsAFile)
{
    // A temporary file that is removed when it is closed.
    std::FILE *file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    const std::string text = hexdump_c + xxd_middle;
    ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), file), text.size());
    // Goes back to the start, and is also what C requires between writing to a stream and reading
    // from it.
    std::rewind(file);
    FileSource source(file);
    HexStream stream(source);
    // An EXPECT, so that a failure still goes on to the fclose below.
    EXPECT_EQ(events_of(stream), (std::vector<std::string>{"entry 1: " + sample,
                                                           "error: line 7, column 1: an offset in hex digits was "
                                                           "expected, not '00000010:'"}));
    // The file stays the test's own to close, after the last read through the source.
    std::fclose(file);
}

// parse_hex_text reads one entry with the same reader: the bytes of a text
// that the stream gives as one entry.
TEST(HexStream, OneEntryAsParseHexTextReadsIt)
{
    // Both forms with offsets, line ends of both kinds, a byte-order mark, and a dump that begins
    // at 0x10, which is allowed since a first offset may be anything. The one '*' among them
    // brings 16 bytes, far below the bound that parse_hex_text sets.
    for (const std::string &text : {xxd, hexdump_c, with_crlf(hexdump_c), "\xEF\xBB\xBF" + xxd, xxd_middle}) {
        const std::vector<std::string> events = events_of(text);
        // A text that broke off or split would give an error or a second entry here, so the
        // comparison below is of whole entries.
        ASSERT_EQ(events.size(), 1U);
        // parse_hex_text runs the reader with `one_entry` set and the stream runs it without. For
        // a single entry the two rules must make no difference to the bytes.
        EXPECT_EQ("entry 1: " + hex_of(exlog::codec::parse_hex_text(text)), events[0]);
    }
}

} // namespace
