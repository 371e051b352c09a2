// Named fields of a byte-packed big-endian record: a field knows its offset
// and its type, and is read only through read().
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "big_endian.h"

namespace exlog {

// An integer field of sizeof(T) bytes, most significant byte first.
template <class T> struct BeField {
    static_assert(std::is_integral_v<T>);
    std::size_t offset;
    static constexpr std::size_t size = sizeof(T);
};

// Single-byte characters, ending at the first NUL or at the end of the field.
struct TextField {
    std::size_t offset;
    std::size_t size;
};

// `words` 64-bit big-endian words back to back; bit b of word k is index 64k + b.
struct BitMapField {
    std::size_t offset;
    std::size_t words;
};

template <class T> constexpr T read(const unsigned char *record, BeField<T> field)
{
    const unsigned char *p = record + field.offset;
    using U = std::make_unsigned_t<T>;
    U value;
    if constexpr (sizeof(T) == 1)
        value = p[0];
    else if constexpr (sizeof(T) == 2)
        value = be16(p);
    else if constexpr (sizeof(T) == 4)
        value = be32(p);
    else
        value = be64(p);
    return static_cast<T>(value); // two's complement for the signed fields
}

inline const char *text_at(const unsigned char *record, TextField field)
{
    return reinterpret_cast<const char *>(record + field.offset);
}

// Word k of the map: its bits 64k to 64k + 63, index 64k at the least
// significant bit.
constexpr std::uint64_t word_at(const unsigned char *record, BitMapField field, std::size_t k)
{
    return be64(record + field.offset + 8 * k);
}

// The bit of index i (0 for the least significant bit of the first word).
constexpr bool bit_at(const unsigned char *record, BitMapField field, std::size_t i)
{
    const std::size_t word = i / 64;
    const std::size_t bit = i % 64;
    const unsigned char byte = record[field.offset + word * 8 + 7 - bit / 8];
    return ((byte >> (bit % 8)) & 1U) != 0;
}

} // namespace exlog
