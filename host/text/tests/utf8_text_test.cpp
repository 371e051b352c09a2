// The one UTF-8 check of the host programs: each class of ill-formed bytes
// and the boundaries of the well-formed ones, what the first bytes make,
// and the replacement that --csv shows, which must be dump's.
#include "text/utf8_text.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using exlog::codec::append_replacing_ill_formed;
using exlog::codec::is_utf8;
using exlog::codec::utf8_length;
using exlog::codec::utf8_sequence;

const std::string fffd = "\xEF\xBF\xBD";

std::string fffds(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += fffd;
    return text;
}

struct Utf8Row {
    const char *name;
    std::string bytes;
    // What the first bytes make: "whole N", "ill-formed N" (N bytes that
    // one U+FFFD replaces) or "cut N" (N bytes that the end cuts short).
    std::string first;
    // The text with U+FFFD as dump puts it; the bytes themselves where they
    // are well-formed.
    std::string replaced;
};

std::ostream &operator<<(std::ostream &out, const Utf8Row &row)
{
    return out << row.name;
}

std::string first_of(std::string_view text)
{
    const auto sequence = utf8_sequence(text.data(), text.data() + text.size());
    return (sequence.whole ? "whole " : sequence.cut ? "cut " : "ill-formed ") + std::to_string(sequence.length);
}

std::string replaced(std::string_view text)
{
    std::string out = "kept:";
    append_replacing_ill_formed(out, text);
    return out.substr(5);
}

std::string dumped(const std::string &text)
{
    const std::string quoted =
        nlohmann::ordered_json(text).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return quoted.substr(1, quoted.size() - 2);
}

class Utf8Text : public testing::TestWithParam<Utf8Row> {};

TEST_P(Utf8Text, TakesWellFormedCharactersOnlyAndReplacesTheRestAsDumpDoes)
{
    const Utf8Row &row = GetParam();
    const bool well_formed = row.replaced == row.bytes;
    EXPECT_EQ(is_utf8(row.bytes), well_formed);
    EXPECT_EQ(first_of(row.bytes), row.first);
    EXPECT_EQ(utf8_length(row.bytes, 0), row.first.starts_with("whole") ? std::stoul(row.first.substr(6)) : 0U);
    EXPECT_EQ(replaced(row.bytes), row.replaced);
    EXPECT_EQ(dumped(row.bytes), row.replaced) << "the replacement of --json";
    // Amid ASCII, past the eight bytes that the ASCII fast path takes at once.
    const std::string before = "0123456789";
    const std::string after = "abcdefghijk";
    EXPECT_EQ(is_utf8(before + row.bytes + after), well_formed);
    EXPECT_EQ(replaced(before + row.bytes + after), before + row.replaced + after);
    EXPECT_EQ(dumped(before + row.bytes + after), before + row.replaced + after);
    EXPECT_EQ(utf8_length(before + row.bytes, before.size()), utf8_length(row.bytes, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, Utf8Text,
    testing::Values(
        Utf8Row{"ascii", "a", "whole 1", "a"},
        Utf8Row{"del", "\x7F", "whole 1", "\x7F"},
        // The boundaries of each length.
        Utf8Row{"u0080", "\xC2\x80", "whole 2", "\xC2\x80"},
        Utf8Row{"u07ff", "\xDF\xBF", "whole 2", "\xDF\xBF"},
        Utf8Row{"u0800", "\xE0\xA0\x80", "whole 3", "\xE0\xA0\x80"},
        Utf8Row{"ud7ff_below_the_surrogates", "\xED\x9F\xBF", "whole 3", "\xED\x9F\xBF"},
        Utf8Row{"ue000_above_the_surrogates", "\xEE\x80\x80", "whole 3", "\xEE\x80\x80"},
        Utf8Row{"ufffd", fffd, "whole 3", fffd},
        Utf8Row{"uffff", "\xEF\xBF\xBF", "whole 3", "\xEF\xBF\xBF"},
        Utf8Row{"u10000", "\xF0\x90\x80\x80", "whole 4", "\xF0\x90\x80\x80"},
        Utf8Row{"u10ffff", "\xF4\x8F\xBF\xBF", "whole 4", "\xF4\x8F\xBF\xBF"},
        Utf8Row{"one_of_each_length", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "whole 1",
                "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        // A continuation byte that no lead byte starts: one U+FFFD each.
        Utf8Row{"lone_continuation", "\x80", "ill-formed 1", fffd},
        Utf8Row{"lone_continuation_bf", "\xBF", "ill-formed 1", fffd},
        Utf8Row{"continuations_after_a_whole_character", "\xC3\xA9\x80\xBF", "whole 2", "\xC3\xA9" + fffds(2)},
        // A character cut short, by the end or by a byte that continues
        // none: one U+FFFD for the bytes before that.
        Utf8Row{"cut_two", "\xC3", "cut 1", fffd},
        Utf8Row{"cut_three_after_two", "\xE2\x82", "cut 2", fffd},
        Utf8Row{"cut_four_after_three", "\xF0\x9F\x98", "cut 3", fffd},
        Utf8Row{"cut_four_after_one", "\xF0", "cut 1", fffd},
        Utf8Row{"cut_by_ascii", "\xE2\x82" "A", "ill-formed 2", fffd + "A"},
        Utf8Row{"cut_four_by_ascii", "\xF0\x9F\x98" "A", "ill-formed 3", fffd + "A"},
        Utf8Row{"cut_by_a_lead_byte", "\xE2\x82\xC3\xA9", "ill-formed 2", fffd + "\xC3\xA9"},
        Utf8Row{"cut_twice", "\xC3\xE2\x82", "ill-formed 1", fffds(2)},
        // Overlong forms of each length: the second byte is out of range,
        // so each byte is one U+FFFD.
        Utf8Row{"overlong_two_c0", "\xC0\xAF", "ill-formed 1", fffds(2)},
        Utf8Row{"overlong_two_c1", "\xC1\xBF", "ill-formed 1", fffds(2)},
        Utf8Row{"overlong_nul", "\xC0\x80", "ill-formed 1", fffds(2)},
        Utf8Row{"overlong_three", "\xE0\x80\xAF", "ill-formed 1", fffds(3)},
        Utf8Row{"overlong_three_u07ff", "\xE0\x9F\xBF", "ill-formed 1", fffds(3)},
        Utf8Row{"overlong_four", "\xF0\x80\x80\xAF", "ill-formed 1", fffds(4)},
        Utf8Row{"overlong_four_uffff", "\xF0\x8F\xBF\xBF", "ill-formed 1", fffds(4)},
        // Surrogates, alone and as a pair.
        Utf8Row{"surrogate_high", "\xED\xA0\x80", "ill-formed 1", fffds(3)},
        Utf8Row{"surrogate_low", "\xED\xBF\xBF", "ill-formed 1", fffds(3)},
        Utf8Row{"surrogate_pair", "\xED\xA0\xBD\xED\xB8\x80", "ill-formed 1", fffds(6)},
        // Past U+10FFFF.
        Utf8Row{"past_u10ffff", "\xF4\x90\x80\x80", "ill-formed 1", fffds(4)},
        Utf8Row{"past_u10ffff_most", "\xF4\xBF\xBF\xBF", "ill-formed 1", fffds(4)},
        // Lead bytes that start no character: F5 to FF, C0 and C1.
        Utf8Row{"lead_f5", "\xF5\x80\x80\x80", "ill-formed 1", fffds(4)},
        Utf8Row{"lead_f7", "\xF7\xBF\xBF\xBF", "ill-formed 1", fffds(4)},
        Utf8Row{"five_bytes_f8", "\xF8\x88\x80\x80\x80", "ill-formed 1", fffds(5)},
        Utf8Row{"six_bytes_fc", "\xFC\x84\x80\x80\x80\x80", "ill-formed 1", fffds(6)},
        Utf8Row{"lead_fe", "\xFE", "ill-formed 1", fffd},
        Utf8Row{"lead_ff", "\xFF" "a", "ill-formed 1", fffd + "a"},
        Utf8Row{"lead_c0_alone", "\xC0", "ill-formed 1", fffd},
        Utf8Row{"lead_c1_before_ascii", "\xC1" "A", "ill-formed 1", fffd + "A"},
        // A fault far past the first character beyond ASCII.
        Utf8Row{"fault_after_a_good_character", "\xC3\xA9" "abcdef\xFF", "whole 2", "\xC3\xA9" "abcdef" + fffd}),
    [](const testing::TestParamInfo<Utf8Row> &info) { return std::string(info.param.name); });

} // namespace
