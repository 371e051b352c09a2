/*
 * Checks how text is made fit for a one-line message and how a position in it is counted. The
 * quote() cases are a table of input and expected output, run row by row through one parameterized
 * test, while shown_cut() and column_of() are checked directly. Cutting and columns both go by
 * characters, so several rows use multi-byte UTF-8 to tell that from counting bytes.
 */
#include "text/quoted_text.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using exlog::codec::column_of;
using exlog::codec::quote;
using exlog::codec::shown_cut;

struct QuotedRow {
    std::string text;
    std::string shown;
};

class Quoted : public testing::TestWithParam<QuotedRow> {};

TEST_P(Quoted, ShowsTheTextOnOneSafeLine)
{
    EXPECT_EQ(quote(GetParam().text), GetParam().shown);
}

// The row with an embedded NUL passes its length, 3, because a std::string built from the bare
// literal would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Texts, Quoted,
    testing::Values(QuotedRow{"", "''"}, QuotedRow{"Europe/Paris", "'Europe/Paris'"},
                    QuotedRow{"a\x1b[2Jb", "'a\\x1B[2Jb'"}, QuotedRow{std::string("a\0b", 3), "'a\\x00b'"},
                    QuotedRow{"caf\xc3\xa9", "'caf\xc3\xa9'"}, QuotedRow{"\xff\xc3", "'\\xFF\\xC3'"},
                    QuotedRow{"\xed\xa0\x80\xe0\x80\xaf", "'\\xED\\xA0\\x80\\xE0\\x80\\xAF'"},
                    // C1 controls, U+009B a terminal's CSI; U+00A0 is text.
                    QuotedRow{"a\xc2\x9b" "2Jb\xc2\x80\xc2\x9f\xc2\xa0", "'a\\xC2\\x9B2Jb\\xC2\\x80\\xC2\\x9F\xc2\xa0'"},
                    QuotedRow{std::string(40, 'k'), "'" + std::string(40, 'k') + "'"},
                    QuotedRow{std::string(1000000, 'k'), "'" + std::string(40, 'k') + "...' (1000000 bytes)"},
                    // Forty characters of two bytes each are not cut.
                    QuotedRow{[] {
                                  std::string s;
                                  for (int i = 0; i < 40; ++i)
                                      s += "\xc3\xa9";
                                  return s;
                              }(),
                              [] {
                                  std::string s = "'";
                                  for (int i = 0; i < 40; ++i)
                                      s += "\xc3\xa9";
                                  return s + "'";
                              }()}));

TEST(ShownCut, GivesTheLengthInTheUnitNamed)
{
    EXPECT_EQ(shown_cut("6.5536e4"), "6.5536e4");
    // 100000 characters are past the forty that are kept, so the total follows in the caller's
    // unit.
    EXPECT_EQ(shown_cut(std::string(100000, '9'), "digits and signs"),
              std::string(40, '9') + "... (100000 digits and signs)");
}

TEST(ColumnOf, CountsCharactersNotBytes)
{
    // Columns start at 1, so an empty prefix gives 1.
    EXPECT_EQ(column_of(""), 1U);
    EXPECT_EQ(column_of("abc"), 4U);
    // Eight characters in nine bytes: column 9, where counting bytes would give 10.
    EXPECT_EQ(column_of("\"caf\xc3\xa9\": "), 9U);
    EXPECT_EQ(column_of("\xe2\x82\xac\xe2\x82\xac"), 3U);
}

} // namespace
