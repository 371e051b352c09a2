// The run of bytes that a JSON string holds as they are: printable ASCII
// other than the quote and the backslash. Both quick readers of JSON text
// scan strings and member names with it; eight bytes are tested at a time
// while eight remain (text/byte_words.h), in a way that does not depend on
// byte order.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "text/byte_words.h"

namespace exlog::codec {

inline constexpr std::array<bool, 256> plain_in_string = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c)
        plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
    return plain;
}();

// Whether the eight bytes of `word` are all plain.
constexpr bool all_plain(std::uint64_t word)
{
    return !words::any_high(word) && !words::any_below(word, 0x20) && !words::any_equal(word, '"') &&
           !words::any_equal(word, '\\');
}

// The first byte from `at` on that is not plain, or `end`.
inline const char *end_of_plain_run(const char *at, const char *end)
{
    for (std::uint64_t word = 0; end - at >= 8; at += 8) {
        std::memcpy(&word, at, sizeof word);
        if (!all_plain(word))
            break;
    }
    while (at != end && plain_in_string[static_cast<unsigned char>(*at)])
        ++at;
    return at;
}

} // namespace exlog::codec
