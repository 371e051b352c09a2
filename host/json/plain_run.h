// The run of bytes that a JSON string holds as they are: printable ASCII
// other than the quote and the backslash. Both quick readers of JSON text
// scan strings and member names with it; eight bytes are tested at a time
// while eight remain, in a way that does not depend on byte order.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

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
    constexpr std::uint64_t ones = 0x0101010101010101U;
    constexpr std::uint64_t highs = 0x8080808080808080U;
    const auto has_zero = [](std::uint64_t x) { return (x - ones) & ~x & highs; };
    const std::uint64_t below_space = (word - ones * 0x20U) & ~word & highs;
    return ((word & highs) | below_space | has_zero(word ^ (ones * '"')) | has_zero(word ^ (ones * '\\'))) == 0;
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
