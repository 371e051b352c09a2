/*
 * Prints a single 64-bit map as port ranges, so 0xD gives "1, 3-4"; an empty map gives an empty
 * text and length 0.
 */
#include "exceptionlog.h"
#include "port_lists.h"
#include "run_list.h"

namespace exlog {

std::size_t write_port_range_list(std::uint64_t map, char *buf)
{
    return write_run_list(buf, range_list_capacity, range_list_style, 1, [map](std::size_t) { return map; });
}

} // namespace exlog

extern "C" int32_t get_port_num_string_from_bit_map(uint64_t map, char *buf) noexcept
{
    return static_cast<int32_t>(exlog::write_port_range_list(map, buf));
}
