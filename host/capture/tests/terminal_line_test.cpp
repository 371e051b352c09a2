// A capture's line as the terminal showed it: each kind of control sequence
// takes no room, returns and backspaces overwrite by character, erase in
// line erases as a terminal does, and a pager's prompt alone on its line is
// told from text.
#include "capture/terminal_line.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using namespace exlog;

std::string rendered(std::string_view line, std::size_t limit = 8192)
{
    std::string out;
    codec::render_terminal_line(line, out, limit);
    return out;
}

struct Rendering {
    const char *what;
    std::string_view line;
    std::string_view shown;
};

TEST(TerminalLine, RendersAsTheTerminalShowedIt)
{
    using namespace std::string_view_literals;
    const Rendering rows[] = {
        {"plain text", "Device Id         : 16", "Device Id         : 16"},
        {"a tab stays", "a\tb", "a\tb"},
        {"erase to the end at the line's end", "Device Id         : 16\x1B[K", "Device Id         : 16"},
        {"erase to the end, 0", "abcdef\x1B[3D\x1B[0K", "abc"},
        {"erase from the start through the cursor", "abcdef\x1B[3D\x1B[1K", "    ef"},
        {"erase the whole line", "abcdef\x1B[3D\x1B[2Kxy", "   xy "},
        {"colours", "\x1B[1m*** Log# 3 ***\x1B[0m", "*** Log# 3 ***"},
        {"colours with many parameters", "\x1B[38;5;196mred\x1B[m", "red"},
        {"a private mode", "\x1B[?2004hswitch# \x1B[?2004l", "switch# "},
        {"bracketed paste", "\x1B[200~show exception-log\x1B[201~", "show exception-log"},
        {"C1 CSI in UTF-8", "\xC2\x9B" "1mbold\xC2\x9B" "0m", "bold"},
        {"OSC ended by BEL", "\x1B]0;switch: ~\aswitch# ", "switch# "},
        {"OSC ended by ST", "\x1B]2;title\x1B\\text", "text"},
        {"C1 OSC in UTF-8", "\xC2\x9D" "0;t\x07text", "text"},
        {"DCS to ST", "\x1BPq#0\x1B\\text", "text"},
        {"charset designation", "\x1B(Bplain\x1B)0", "plain"},
        {"a two-byte escape", "\x1B" "7saved\x1B" "8", "saved"},
        {"ESC at the line's end", "text\x1B", "text"},
        {"a sequence cut by the line's end", "text\x1B[1;3", "text"},
        {"a character after C2 stays", "caf\xC2\xA0" "e", "caf\xC2\xA0" "e"},
        {"other controls take no room", "a\a\x01" "b\x7F" "c", "abc"},
        {"NUL takes no room", "a\0b"sv, "ab"},
        {"a return overwrites", "abcdef\rXY", "XYcdef"},
        {"a return and blanks erase", "--More--\r        \rDevice Id : 16", "Device Id : 16"},
        {"a highlighted prompt erased by ESC[K", "\x1B[7m--More--\x1B[m\r\x1B[KUUID              : 1001",
         "UUID              : 1001"},
        {"backspaces", "--More--\b\b\b\b\b\b\b\b        \b\b\b\b\b\b\b\bDSAP : 5", "DSAP : 5"},
        {"a backspace steps over a whole UTF-8 character", "caf\xC3\xA9\bx", "cafx"},
        {"over a 3-byte character", "\xE2\x82\xAC\xE2\x82\xAC\b\bab", "ab"},
        {"a one-byte character over a two-byte one", "\xC3\xA9\xC3\xA9\ra", "a\xC3\xA9"},
        {"a two-byte character over a one-byte one", "abc\r\xC3\xA9", "\xC3\xA9" "bc"},
        {"backspace at the start stays there", "\b\bab", "ab"},
        {"cursor forward over text keeps it", "abcdef\r\x1B[2CX", "abXdef"},
        {"cursor forward past the text puts blanks", "ab\x1B[3Cc", "ab   c"},
        {"cursor forward without a number", "a\x1B[Cb", "a b"},
        {"cursor to a column", "abcdef\x1B[3GX", "abXdef"},
        {"cursor up takes no room", "ab\x1B[2Acd", "abcd"},
    };
    for (const Rendering &row : rows) {
        if (!codec::needs_rendering(row.line)) {
            EXPECT_EQ(row.line, row.shown) << row.what;
        }
        EXPECT_EQ(rendered(row.line), row.shown) << row.what;
    }
    EXPECT_FALSE(codec::needs_rendering("Device Id : 16\tcaf\xC3\xA9"));
}

// Lines scanned eight bytes at a time, and the bytes after the last whole
// word in the eight that end the line: every byte at every place of a plain
// line of each length from 1 to 24 (words, words and a rest, a rest alone)
// needs rendering exactly where rendering acts on it.
TEST(TerminalLine, NeedsRenderingForAByteActedOnAnywhere)
{
    const std::string plain = "Device Id         : 16, 3";
    for (std::size_t length = 1; length < plain.size(); ++length) {
        EXPECT_FALSE(codec::needs_rendering(plain.substr(0, length))) << length;
        for (std::size_t at = 0; at < length; ++at)
            for (unsigned b = 0; b <= 0xFF; ++b) {
                std::string line = plain.substr(0, length);
                line[at] = static_cast<char>(b);
                const bool acted = (b < 0x20 && b != '\t') || b == 0x7F || b == 0xC2;
                EXPECT_EQ(codec::needs_rendering(line), acted) << "byte " << b << " at " << at << " of " << length;
            }
    }
    EXPECT_FALSE(codec::needs_rendering("\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t"));
    EXPECT_TRUE(codec::needs_rendering("\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\r"));
}

// The same pass tells whether a line may be a prompt: a '#' or a '>' at
// any place of a line of any length, also beside a tab; a line that needs
// rendering may be one whatever it holds.
TEST(TerminalLine, LineBytesMarkAPromptsSignAnywhere)
{
    const std::string plain = "edge-1\tDevice Id  : 16, 3";
    for (std::size_t length = 0; length < plain.size(); ++length) {
        EXPECT_FALSE(codec::line_bytes(plain.substr(0, length)).prompt_mark) << length;
        for (std::size_t at = 0; at < length; ++at)
            for (const char sign : {'#', '>'}) {
                std::string line = plain.substr(0, length);
                line[at] = sign;
                EXPECT_TRUE(codec::line_bytes(line).prompt_mark) << sign << " at " << at << " of " << length;
                EXPECT_FALSE(codec::line_bytes(line).needs_rendering) << sign << " at " << at << " of " << length;
            }
    }
    const codec::LineBytes escaped = codec::line_bytes("edge-1\x1B[1m Device Id : 16");
    EXPECT_TRUE(escaped.needs_rendering);
    EXPECT_TRUE(escaped.prompt_mark);
}

TEST(TerminalLine, HoldsAtMostItsLimitAndCountsTheRest)
{
    std::string out;
    EXPECT_EQ(codec::render_terminal_line("abcdefgh", out, 5), 8U);
    EXPECT_EQ(out, "abcde");
    EXPECT_EQ(codec::render_terminal_line("\x1B[99999999999Cx", out, 16), (std::size_t{1} << 20) + 1);
    EXPECT_EQ(out, std::string(16, ' '));
    EXPECT_EQ(codec::render_terminal_line("abcdefgh\r\x1B[K", out, 5), 0U);
    EXPECT_EQ(out, "");
}

TEST(TerminalLine, TellsAPagersPromptFromText)
{
    for (const char *prompt : {"--More--", " --More-- ", "-- More --", "--More--(42%)", "-- More -- (7%)",
                               "--more--", "---- More ----", "<--- More --->", "(END)", "lines 1-24",
                               "lines 25-48/120", "lines 25-48/120 40%", "lines 100-120/120 (END)", "\t--MORE-- 99%"})
        EXPECT_TRUE(codec::is_pager_prompt(prompt)) << prompt;
    for (const char *text : {"", "   ", "More", "--More", "More--", "--More--x", "--More-- of this", "END",
                             "lines 1-", "lines a-b", "line 1-24", "Error Description : --More--",
                             "-- More -- (42)", "Sys Error         : more", "(END", "<More>", "(more)"})
        EXPECT_FALSE(codec::is_pager_prompt(text)) << text;
}

} // namespace
