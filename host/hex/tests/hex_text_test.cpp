// Hex text as pasted from a console: every form of one sample gives its
// bytes back, each kind of bad text names its line and column, and the
// viewer's own dump reads back.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hex/hex_text.h"

namespace {

using exlog::codec::format_hex_dump;
using exlog::codec::HexTextError;
using exlog::codec::parse_hex_text;

// 77 bytes: text with a bar in it, bytes outside ASCII, a space that opens a
// text column, three lines of zeros that hexdump squeezes, a short last line.
std::vector<unsigned char> sample()
{
    const std::string text("Stamp\0\1\2|bar|\xff\x7f\x80 end", 20);
    std::vector<unsigned char> bytes(text.begin(), text.end());
    bytes.resize(72, 0);
    for (char c : std::string("tail!"))
        bytes.push_back(static_cast<unsigned char>(c));
    return bytes;
}

struct FormRow {
    const char *name;
    std::string text;
    std::size_t first_byte = 0; // where in the sample the text begins
    std::size_t byte_count = 77;
};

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

std::string with_crlf(const std::string &text)
{
    std::string out;
    for (char c : text)
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

class HexForms : public testing::TestWithParam<FormRow> {};

TEST_P(HexForms, GiveTheSampleBytes)
{
    const FormRow &row = GetParam();
    const std::vector<unsigned char> all = sample();
    const std::vector<unsigned char> expected(all.begin() + static_cast<long>(row.first_byte),
                                              all.begin() + static_cast<long>(row.first_byte + row.byte_count));
    EXPECT_EQ(parse_hex_text(row.text), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Pasted, HexForms,
    testing::Values(
        FormRow{"xxd_plain", "5374616d700001027c6261727cff7f8020656e6400000000000000000000\n"
                             "000000000000000000000000000000000000000000000000000000000000\n"
                             "0000000000000000000000007461696c21\n"},
        FormRow{"spaced_bytes", "53 74 61 6d 70 00 01 02 7c 62 61 72 7c ff 7f 80 20 65 6e 64\n"
                                "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n"
                                "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n"
                                "00 00 00 00 00 00 00 00 00 00 00 00 74 61 69 6c 21"},
        FormRow{"colons_upper_case", "53:74:61:6D:70:00:01:02:7C:62:61:72:7C:FF:7F:80:20:65:6E:64:\n"
                                     "00:00:00:00:00:00:00:00:00:00:00:00:00:00:00:00:00:00:00:00:\n"
                                     "00:00:00:00:00:00:00:00:00:00:00:00:00:00:00:00:00:00:00:00:\n"
                                     "00:00:00:00:00:00:00:00:00:00:00:00:74:61:69:6C:21\n"},
        FormRow{"tabs_and_blank_lines", "\n\t5374616d 70000102\t7c626172 7cff7f80\n\n20656e64 " +
                                            std::string(104, '0') + "\n7461696c21\n\n"},
        FormRow{"hexdump_c", hexdump_c},
        FormRow{"hexdump_c_crlf", with_crlf(hexdump_c)},
        FormRow{"hexdump_c_after_byte_order_mark", "\xEF\xBB\xBF" + hexdump_c},
        FormRow{"xxd_after_byte_order_mark", "\xEF\xBB\xBF" + xxd},
        FormRow{"hexdump_c_without_text_column",
                "00000000  53 74 61 6d 70 00 01 02  7c 62 61 72 7c ff 7f 80\n"
                "00000010  20 65 6e 64 00 00 00 00  00 00 00 00 00 00 00 00\n"
                "00000020  00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00\n"
                "*\n"
                "00000040  00 00 00 00 00 00 00 00  74 61 69 6c 21\n"
                "0000004d\n"},
        FormRow{"hexdump_c_one_line_without_text_column",
                "00000010  20 65 6e 64 00 00 00 00  00 00 00 00 00 00 00 00\n", 16, 16},
        FormRow{"xxd", xxd},
        FormRow{"xxd_crlf", with_crlf(xxd)},
        FormRow{"xxd_trailing_blanks_lost", "00000000: 5374 616d 7000 0102 7c62 6172 7cff 7f80  Stamp...|bar|...\n"
                                            "00000010: 2065 6e64 0000 0000 0000 0000 0000 0000   end............\n"
                                            "00000020: 0000 0000 0000 0000 0000 0000 0000 0000\n"
                                            "00000030: 0000 0000 0000 0000 0000 0000 0000 0000\n"
                                            "00000040: 0000 0000 0000 0000 7461 696c 21\n"},
        FormRow{"xxd_one_byte_groups",
                "00000000: 53 74 61 6d 70 00 01 02 7c 62 61 72 7c ff 7f 80  Stamp...|bar|...\n"
                "00000010: 20 65 6e 64 00 00 00 00 00 00 00 00 00 00 00 00   end............\n"
                "00000020: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  ................\n"
                "*\n"
                "00000040: 00 00 00 00 00 00 00 00 74 61 69 6c 21           ........tail!\n"},
        FormRow{"xxd_from_the_middle_of_a_file",
                "00000010: 2065 6e64 0000 0000 0000 0000 0000 0000   end............\n"
                "00000020: 0000 0000 0000 0000 0000 0000 0000 0000  ................\n",
                16, 32}),
    [](const testing::TestParamInfo<FormRow> &info) { return std::string(info.param.name); });

TEST(HexText, BlankTextHasNoBytes)
{
    EXPECT_TRUE(parse_hex_text("").empty());
    EXPECT_TRUE(parse_hex_text(" \n\t\r\n").empty());
}

TEST(HexText, DumpIsHexdumpsLayoutWithEveryLine)
{
    const std::vector<unsigned char> bytes = sample();
    EXPECT_EQ(format_hex_dump(bytes.data(), bytes.size()),
              "00000000  53 74 61 6d 70 00 01 02  7c 62 61 72 7c ff 7f 80  |Stamp...|bar|...|\n"
              "00000010  20 65 6e 64 00 00 00 00  00 00 00 00 00 00 00 00  | end............|\n"
              "00000020  00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00  |................|\n"
              "00000030  00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00  |................|\n"
              "00000040  00 00 00 00 00 00 00 00  74 61 69 6c 21           |........tail!|\n"
              "0000004d\n");
    const unsigned char two[] = {'a', 'b'};
    EXPECT_EQ(format_hex_dump(two, 2), "00000000  61 62                                             |ab|\n"
                                       "00000002\n");
}

TEST(HexText, DumpReadsBackForEveryLength)
{
    std::vector<unsigned char> bytes;
    for (unsigned n = 0; n <= 40; ++n) {
        EXPECT_EQ(parse_hex_text(format_hex_dump(bytes.data(), bytes.size())), bytes) << n << " bytes";
        bytes.push_back(static_cast<unsigned char>(n * 37 + 0x7A));
    }
}

// A "*" may bring the bytes up to max_repeated_bytes, not one line more.
TEST(HexText, RepeatsUpToTheBound)
{
    const std::string line = "00000000  61 62 63 64 65 66 67 68  69 6a 6b 6c 6d 6e 6f 70  |abcdefghijklmnop|\n*\n";
    const std::vector<unsigned char> bytes = parse_hex_text(line + "00100000\n");
    ASSERT_EQ(bytes.size(), exlog::codec::max_repeated_bytes);
    EXPECT_EQ(bytes.back(), 'p');
    EXPECT_THROW(parse_hex_text(line + "00100010\n"), HexTextError);
}

void PrintTo(const FormRow &row, std::ostream *os)
{
    *os << row.name;
}

struct BadRow {
    const char *name;
    std::string text;
    std::size_t line;
    std::size_t column;
    std::string problem; // a part of the message
};

void PrintTo(const BadRow &row, std::ostream *os)
{
    *os << row.name;
}

class BadHex : public testing::TestWithParam<BadRow> {};

TEST_P(BadHex, NamesTheLineAndColumn)
{
    const BadRow &row = GetParam();
    try {
        parse_hex_text(row.text);
        FAIL() << "no error";
    } catch (const HexTextError &e) {
        EXPECT_EQ(e.line(), row.line);
        EXPECT_EQ(e.column(), row.column);
        const std::string what = e.what();
        EXPECT_EQ(what.rfind("line " + std::to_string(row.line) + ", column " + std::to_string(row.column) + ": ", 0),
                  0U)
            << what;
        EXPECT_NE(e.problem().find(row.problem), std::string::npos) << what;
        EXPECT_EQ(what.substr(what.size() - e.problem().size()), e.problem());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BadHex,
    testing::Values(
        BadRow{"not_a_digit", "de ad\nbe xy", 2, 4, "'x' is not a hex digit"},
        BadRow{"control_byte", "de\x07", 1, 3, "'\\x07' is a control byte"},
        BadRow{"odd_group", "dead bee", 1, 6, "the group 'bee' has an odd number of hex digits"},
        BadRow{"not_a_digit_inside_a_group", "de a0x1", 1, 6, "'x' is not a hex digit"},
        BadRow{"not_a_digit_in_a_whole_xxd_line",
               "00000000: 0001 0203 0405 0607 0809 0a0b 0c0d 0e0g  ................\n", 1, 49,
               "'g' is not a hex digit"},
        BadRow{"odd_group_in_a_whole_xxd_line",
               "00000000: 0001 0203 0405 0607 0809 0a0b 0c0d 0e0  ...............\n", 1, 46,
               "the group '0e0' has an odd number of hex digits"},
        BadRow{"word_dump_of_hexdump", "0000000 7453 6d61 0070 0201\n0000008\n", 1, 9,
               "not '7453'; a dump of words is in the byte order of the host"},
        BadRow{"word_dump_of_od", "000000 7453 6d61 0070 0201\n", 1, 8, "not '7453'"},
        BadRow{"swapped_words_of_xxd_e", "00000000: 6d617453 02010070 7261627c 807fff7c  Stamp...|bar|...\n", 1, 48,
               "the text column does not show the bytes before it (matS...prab|...|)"},
        BadRow{"text_column_not_matching",
               "00000000  61 62 63                                          |abd|\n00000003\n", 1, 61,
               "(abc)"},
        BadRow{"offset_gap", "00000000  61 62  |ab|\n00000004  63  |c|\n", 2, 1,
               "offset 0x4 where the bytes above end at 0x2"},
        BadRow{"end_offset_short", "00000000  61 62  |ab|\n00000001\n", 2, 1,
               "offset 0x1 where the bytes above end at 0x2"},
        BadRow{"xxd_line_without_colon", "00000000: 6162  ab\n00000002 6364  cd\n", 2, 1,
               "an offset and a colon were expected"},
        BadRow{"offset_not_hex", "00000000  61 62  |ab|\n0000x002  63  |c|\n", 2, 1,
               "an offset in hex digits was expected, not '0000x002'"},
        BadRow{"repeat_before_any_bytes", "00000000:\n*\n", 2, 1, "no line of bytes comes before it"},
        BadRow{"repeat_not_closed", "00000000  61 62  |ab|\n*\n", 3, 1,
               "the '*' on line 2 is not followed by an offset"},
        BadRow{"repeat_not_a_whole_number_of_lines", "00000000  61 62  |ab|\n*\n00000005\n", 3, 1,
               "offset 0x5 does not end a run of the 2 bytes that the '*' on line 2 repeats"},
        BadRow{"repeat_to_the_end_of_the_offsets", "00000000  61 62  |ab|\n*\nfffffffffffffffe\n", 3, 1,
               "the '*' on line 2 stands for 0xfffffffffffffffc bytes, more than the 0x100000 that the viewer "
               "reads"},
        BadRow{"long_first_group_of_data", "4003000500200300 02 04 02 03\n", 1, 1,
               "'4003000500200300' may be an offset or data"},
        BadRow{"offset_column_of_od", "000000 40 03 00 05\n000004\n", 1, 1, "'000000' may be an offset or data"},
        BadRow{"offsets_of_hexdump_c_not_continued", "00000000  61 62\n00000010  63 64\n", 2, 1,
               "offset 0x10 where the bytes above end at 0x2"},
        BadRow{"xxd_line_in_plain_hex", "de ad\n\n  00000002: be ef\n", 3, 3,
               "'00000002:' is an offset as xxd prints it, but line 1 has no offset column"},
        BadRow{"hexdump_c_line_in_plain_hex", "\nde ad be ef\n00000004  01 02  |..|\n", 3, 1,
               "'00000004' begins a line of hexdump -C, but line 2 has no offset column"},
        BadRow{"offset_column_of_od_in_plain_hex", "de ad\n000002 be ef\n", 2, 1,
               "'000002' may be an offset or data"},
        // Offsets end at sixteen digits of f: the next does not wrap round to 0.
        BadRow{"xxd_offset_wraps_round", "ffffffffffffffff: 00  .\n0000000000000000: 01  .\n", 2, 1,
               "offset 0x0 follows a byte at offset 0xffffffffffffffff"},
        BadRow{"xxd_line_past_the_last_offset", "ffffffffffffffff: 0001  ..\n", 1, 1,
               "the bytes of the line run past offset 0xffffffffffffffff"},
        BadRow{"hexdump_c_end_offset_wraps_round",
               "fffffffffffffff0  00 01 02 03 04 05 06 07  08 09 0a 0b 0c 0d 0e 0f  |................|\n"
               "0000000000000000\n",
               2, 1, "offset 0x0 follows a byte at offset 0xffffffffffffffff"},
        BadRow{"hexdump_c_repeat_wraps_round",
               "fffffffffffffff0  00 01 02 03 04 05 06 07  08 09 0a 0b 0c 0d 0e 0f  |................|\n*\n"
               "0000000000000010\n",
               3, 1, "offset 0x10 follows a byte at offset 0xffffffffffffffff"},
        // xxd puts a space after the colon: an offset glued to data is
        // neither xxd's nor plain hex.
        BadRow{"offset_glued_to_data", "00000000:00 01\n", 1, 1, "'00000000:' may be an offset glued to data"},
        BadRow{"offset_glued_to_data_in_plain_hex", "de ad\n  00000002:be ef\n", 2, 3,
               "'00000002:' may be an offset glued to data"},
        // Control bytes, as a terminal's escape codes bring them, are named
        // where they are, in every form.
        BadRow{"escape_code_in_hexdump_c", "00000000  61 62  |ab|\n00000002  \x1b[1m63\x1b[0m  |c|\n", 2, 11,
               "'\\x1B' is a control byte; hex text holds none but blanks and line breaks"},
        BadRow{"escape_code_in_text_column", "00000000  61  |\xc3\xa9\x1b|\n", 1, 17, "'\\x1B' is a control byte"},
        BadRow{"nul_byte_in_plain_hex", std::string("de ad\0be", 8), 1, 6, "'\\x00' is a control byte"},
        // ... before any other fault of its line, wherever that stands.
        BadRow{"control_byte_after_an_odd_group", "dead bee \x07", 1, 10, "'\\x07' is a control byte"},
        BadRow{"control_byte_after_a_bad_offset", "00000000: 6162  ab\n0000x002: \x01\n", 2, 11,
               "'\\x01' is a control byte"},
        BadRow{"control_byte_ending_a_group", "00000000: 61\x07  a\n", 1, 13, "'\\x07' is a control byte"},
        BadRow{"control_byte_in_an_xxd_text_column", "00000000: 61  a\x1b\n", 1, 16, "'\\x1B' is a control byte"},
        // Columns count characters; a byte-order mark is none.
        BadRow{"after_byte_order_mark", "\xEF\xBB\xBF" "de xy", 1, 4, "'x' is not a hex digit"},
        BadRow{"character_beyond_ascii", "de \xc3\xa9", 1, 4, "'\xc3\xa9' is not a hex digit"},
        BadRow{"byte_not_utf8", "de \xff", 1, 4, "'\\xFF' is not a hex digit"},
        // A text is one entry: a second dump, where the offsets go back to
        // 0, is refused, and a '*' before it was not closed.
        BadRow{"second_xxd_dump", xxd + xxd, 6, 1, "the text holds a second dump starting at line 6"},
        BadRow{"second_hexdump_c_dump", hexdump_c + "\n  " + hexdump_c, 8, 3,
               "the text holds a second dump starting at line 8; a record's hex text is one dump, so give each "
               "dump as an entry of its own"},
        BadRow{"dump_from_the_middle_then_from_0",
               "00000010: 2065 6e64 0000 0000 0000 0000 0000 0000   end............\n" + xxd, 2, 1,
               "the text holds a second dump starting at line 2"},
        BadRow{"repeat_not_closed_before_second_dump", "00000000  61 62  |ab|\n*\n00000000  63  |c|\n", 3, 1,
               "the '*' on line 2 is followed by offset 0, which begins another dump"},
        // No line is held past a bound that no dump reaches.
        BadRow{"line_too_long", "de " + std::string(std::size_t{1} << 20, 'a'), 1, 1048577,
               "the line runs on past 1048576 bytes"},
        // An echoed group is cut.
        BadRow{"huge_odd_group", "de " + std::string(100001, 'a'), 1, 4,
               "the group '" + std::string(40, 'a') + "...' (100001 bytes) has an odd number of hex digits"}),
    [](const testing::TestParamInfo<BadRow> &info) { return std::string(info.param.name); });

} // namespace
