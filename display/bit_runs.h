// Maximal runs of set bits, found in one pass that reads every bit once: a
// map is read a 64-bit word at a time, and a run's ends are found by
// counting the zeros that lead up to the next change.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace exlog {

// The number of clear bits below the lowest set bit of a non-zero word,
// counted in 32-bit halves: the device's 32-bit processor counts those with
// an instruction of its own, 64 bits only through a library call.
constexpr unsigned trailing_zeros(std::uint64_t word)
{
    const auto low = static_cast<std::uint32_t>(word);
    if (low != 0)
        return static_cast<unsigned>(std::countr_zero(low));
    return 32 + static_cast<unsigned>(std::countr_zero(static_cast<std::uint32_t>(word >> 32)));
}

// Calls on_run(first, end) for every run of set bits first .. end - 1 among
// the indexes 0 .. 64 * words - 1, in increasing order; word_at(k) gives
// bits 64k to 64k + 63, index 64k at its least significant bit.
template <class WordAt, class OnRun> void for_each_run(std::size_t words, WordAt word_at, OnRun on_run)
{
    bool open = false; // a run has begun and not yet ended
    std::size_t first = 0;
    for (std::size_t k = 0; k < words; ++k) {
        const std::uint64_t word = word_at(k);
        unsigned bit = 0;
        while (bit < 64) {
            // Inside a run the next clear bit ends it, outside the next set
            // bit begins one; the bits shifted in from the top are no change.
            const std::uint64_t ahead = (open ? ~word : word) >> bit;
            if (ahead == 0)
                break;
            bit += trailing_zeros(ahead);
            if (open)
                on_run(first, 64 * k + bit);
            else
                first = 64 * k + bit;
            open = !open;
        }
    }
    if (open)
        on_run(first, 64 * words);
}

} // namespace exlog
