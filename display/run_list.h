// A port list made from the runs of set bits of a map: bit i is port i + 1,
// every maximal run one item, "%d" or "%d-%d".
#pragma once

#include <cstddef>

#include "bit_runs.h"
#include "text_sink.h"

namespace exlog {

struct RunListStyle {
    const char *separator;  // between items
    const char *empty_text; // for a map with no bit set
};

// ", " between items, nothing for an empty map.
inline constexpr RunListStyle range_list_style{", ", ""};
// A bare comma between items, "none" for an empty map.
inline constexpr RunListStyle compact_list_style{",", "none"};

// Writes the list into buf (capacity bytes, terminator included) and
// returns its length.
template <class BitAt>
std::size_t write_run_list(char *buf, std::size_t capacity, RunListStyle style, std::size_t bit_count,
                           BitAt bit_at)
{
    TextSink out(buf, capacity);
    const char *separator = "";
    for_each_run(bit_count, bit_at, [&](std::size_t first, std::size_t end) {
        const int first_port = static_cast<int>(first + 1);
        const int last_port = static_cast<int>(end);
        if (first_port == last_port)
            out.format("%s%d", separator, first_port);
        else
            out.format("%s%d-%d", separator, first_port, last_port);
        separator = style.separator;
    });
    if (out.length() == 0)
        out.format("%s", style.empty_text);
    return out.length();
}

} // namespace exlog
