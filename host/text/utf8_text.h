// UTF-8 as the host programs read it from files and command lines: where
// its characters begin and end, whether a text is UTF-8 at all, the text
// with U+FFFD for what is not, and the byte-order mark that some editors
// put before it. Host code only.
//
// Well-formed means as the Unicode standard has it (its table of
// well-formed byte sequences): no overlong form, no surrogate (U+D800 to
// U+DFFF), nothing past U+10FFFF. This is the one check of the viewer, its
// JSON reader and its JSON and CSV writers, so that all of them take and
// refuse the same bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace exlog::codec {

namespace utf8_detail {

// Each byte as the lead of a character: the character's length (1 for
// ASCII, 0 for a byte that starts none: a continuation byte, C0, C1, F5 to
// FF) and the range of the byte after it, which rules out the overlong
// forms (E0, F0), the surrogates (ED) and the code points past U+10FFFF
// (F4). The bytes after that are 80 to BF.
struct Lead {
    std::uint8_t length;
    std::uint8_t low;
    std::uint8_t high;
};

inline constexpr std::array<Lead, 256> leads = [] {
    std::array<Lead, 256> of{};
    for (unsigned c = 0; c < 0x80; ++c)
        of[c] = {1, 0, 0};
    for (unsigned c = 0xC2; c <= 0xDF; ++c)
        of[c] = {2, 0x80, 0xBF};
    for (unsigned c = 0xE0; c <= 0xEF; ++c)
        of[c] = {3, 0x80, 0xBF};
    for (unsigned c = 0xF0; c <= 0xF4; ++c)
        of[c] = {4, 0x80, 0xBF};
    of[0xE0].low = 0xA0;
    of[0xED].high = 0x9F;
    of[0xF0].low = 0x90;
    of[0xF4].high = 0x8F;
    return of;
}();

} // namespace utf8_detail

// What the bytes from `at` (before `end`) make.
struct Utf8Sequence {
    // The bytes it covers: a whole character's; else the longest start of
    // a character there (at least the one byte), which one U+FFFD replaces.
    std::size_t length;
    bool whole;
    // Not whole only because the text ends there: more bytes may complete it.
    bool cut;
};

inline Utf8Sequence utf8_sequence(const char *at, const char *end)
{
    const utf8_detail::Lead lead = utf8_detail::leads[static_cast<unsigned char>(*at)];
    if (lead.length <= 1)
        return {1, lead.length == 1, false};
    const auto held = static_cast<std::size_t>(end - at);
    std::size_t length = 1;
    for (; length < lead.length; ++length) {
        if (length == held)
            return {length, false, true};
        const auto c = static_cast<unsigned char>(at[length]);
        if (c < (length == 1 ? lead.low : 0x80) || c > (length == 1 ? lead.high : 0xBF))
            return {length, false, false};
    }
    return {length, true, false};
}

// Past the ASCII bytes from `at`, eight at a time while they last.
inline const char *past_ascii(const char *at, const char *end)
{
    for (std::uint64_t word; end - at >= 8; at += 8) {
        std::memcpy(&word, at, 8);
        if ((word & 0x8080808080808080U) != 0)
            break;
    }
    while (at != end && static_cast<unsigned char>(*at) < 0x80)
        ++at;
    return at;
}

// The length of the UTF-8 character that starts at text[at], 1 to 4 bytes,
// or 0 where the bytes there are not a well-formed one. ASCII is one byte a
// character.
std::size_t utf8_length(std::string_view text, std::size_t at);

// Whether the text is well-formed UTF-8 throughout.
bool is_utf8(std::string_view text);

// Appends the text with one U+FFFD for each longest start of a character
// that is not a whole one, and for each byte that starts none: the
// replacement of nlohmann's dump with error_handler_t::replace (and of the
// Unicode standard's recommended practice), so that --csv shows a text as
// --json does.
void append_replacing_ill_formed(std::string &out, std::string_view text);

// The text without the UTF-8 byte-order mark (EF BB BF) that may begin it.
std::string_view without_byte_order_mark(std::string_view text);

} // namespace exlog::codec
