/*
 * Prints a record's port map, read word by word in place, as compact comma-separated runs of
 * ports.
 */
#include "port_lists.h"
#include "run_list.h"

namespace exlog {

std::size_t write_512_port_list(const unsigned char *record, BitMapField map, char *buf)
{
    return write_run_list(buf, compact_list_capacity, compact_list_style, map.words,
                          [record, map](std::size_t k) { return word_at(record, map, k); });
}

} // namespace exlog
