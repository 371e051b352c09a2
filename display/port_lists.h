// The two port lists that the renderers print.
#pragma once

#include <cstddef>
#include <cstdint>

#include "record_field.h"

namespace exlog {

// The range list of a 64-bit map ("1, 3-4"): at most 143 characters.
inline constexpr std::size_t range_list_capacity = 144;
std::size_t write_port_range_list(std::uint64_t map, char *buf);

// The list of a record's 512-port map ("1-3,5", "none"). Its longest
// text, every port but each third ("1-2,4-5,...,511-512"), has 1,295
// characters; the list is never cut.
inline constexpr std::size_t compact_list_capacity = 1296;
std::size_t write_512_port_list(const unsigned char *record, BitMapField map, char *buf);

} // namespace exlog
