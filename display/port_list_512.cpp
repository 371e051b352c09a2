#include "port_lists.h"
#include "run_list.h"

namespace exlog {

std::size_t write_512_port_list(const unsigned char *record, BitMapField map, char *buf)
{
    return write_run_list(buf, compact_list_capacity, compact_list_style, map.bits(),
                          [record, map](std::size_t i) { return bit_at(record, map, i); });
}

} // namespace exlog
