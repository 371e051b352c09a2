// Maximal runs of set bits, found in one pass that reads every bit once.
#pragma once

#include <cstddef>

namespace exlog {

// Calls on_run(first, end) for every run of set bits first .. end - 1 among
// the indexes 0 .. count - 1, in increasing order.
template <class BitAt, class OnRun> void for_each_run(std::size_t count, BitAt bit_at, OnRun on_run)
{
    std::size_t i = 0;
    while (i < count) {
        if (!bit_at(i)) {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < count && bit_at(end))
            ++end;
        on_run(i, end);
        i = end + 1; // the bit at end is clear, or end is count
    }
}

} // namespace exlog
