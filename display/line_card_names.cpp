/*
 * Gets device and layer names by handing a lookup function of the line-card service to one shared
 * helper that prepares the caller's buffer.
 */
#include "line_card_names.h"

#include <cstring>

#include <exceptionlog/platform/linecard.h>

namespace exlog {

namespace {

// capacity must be at least 1. If the service writes nothing, the zeroed buffer reads as an empty
// name.
const char *look_up_name(std::int32_t key, std::int32_t (*lookup)(std::int32_t, char *), char *buf,
                         std::size_t capacity)
{
    std::memset(buf, 0, capacity);
    lookup(key, buf);
    buf[capacity - 1] = '\0';
    return buf;
}

} // namespace

const char *device_name(std::uint16_t dev_id, char *buf, std::size_t capacity)
{
    return look_up_name(dev_id, lc_get_dev_name, buf, capacity);
}

const char *phy_layer_name(std::uint8_t layer, char *buf, std::size_t capacity)
{
    return look_up_name(layer, lc_get_portphylayer_name, buf, capacity);
}

} // namespace exlog
