// Eight bytes of a text tested at once, for the scans that look for rare
// bytes in long runs of common ones. Each test tells whether any of the
// eight bytes is such a byte, not which: the order of the bytes in the
// word does not matter, so a word loaded on either byte order gives the
// same answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace exlog::codec::words {

inline constexpr std::uint64_t ones = 0x0101010101010101U;
inline constexpr std::uint64_t highs = 0x8080808080808080U;

// The eight bytes of `text` from `at`, which must be there.
inline std::uint64_t word_at(std::string_view text, std::size_t at)
{
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, sizeof word);
    return word;
}

// Whether a byte is 0x80 or above.
constexpr bool any_high(std::uint64_t word)
{
    return (word & highs) != 0;
}

// Whether a byte is below `limit` (at most 0x80).
constexpr bool any_below(std::uint64_t word, unsigned limit)
{
    return ((word - limit * ones) & ~word & highs) != 0;
}

// Whether a byte is `byte`.
constexpr bool any_equal(std::uint64_t word, unsigned char byte)
{
    const std::uint64_t diff = word ^ (byte * ones);
    return ((diff - ones) & ~diff & highs) != 0;
}

} // namespace exlog::codec::words
