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

// Writes the list of the map's `words` 64-bit words (see for_each_run) into
// buf (capacity bytes, terminator included) and returns its length.
template <class WordAt>
std::size_t write_run_list(char *buf, std::size_t capacity, RunListStyle style, std::size_t words,
                           WordAt word_at)
{
    TextSink out(buf, capacity);
    const char *separator = "";
    // Bit i is port i + 1: a run of bits first .. end - 1 is the ports
    // first + 1 to end.
    for_each_run(words, word_at, [&](std::size_t first, std::size_t end) {
        out.append(separator);
        out.append_number(first + 1);
        if (end > first + 1) {
            out.append("-");
            out.append_number(end);
        }
        separator = style.separator;
    });
    if (out.length() == 0)
        out.append(style.empty_text);
    return out.length();
}

} // namespace exlog
