#include "line_card_names.h"

#include <cstdio>
#include <cstring>

#include "linecard.h"

namespace exlog {

namespace {

void print_name_line(const char *label, std::int32_t key, std::int32_t (*lookup)(std::int32_t, char *),
                     char *buf, std::size_t capacity)
{
    std::memset(buf, 0, capacity);
    lookup(key, buf);
    buf[capacity - 1] = '\0';
    std::printf("%-18s: %s\n", label, buf);
}

} // namespace

void print_device_name(std::uint16_t dev_id, char *buf, std::size_t capacity)
{
    print_name_line("Device Name", dev_id, lc_get_dev_name, buf, capacity);
}

void print_phy_layer_name(std::uint8_t layer, char *buf, std::size_t capacity)
{
    print_name_line("PhyPortLayer", layer, lc_get_portphylayer_name, buf, capacity);
}

} // namespace exlog
