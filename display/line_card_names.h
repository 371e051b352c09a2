// The device and physical-layer names, which both renderers take from the
// line-card service.
#pragma once

#include <cstddef>
#include <cstdint>

namespace exlog {

// Each fills buf (capacity bytes) with zero bytes, has the line-card service
// write the name into it and returns buf, for the caller to print at once.
// The buffer's last byte is kept a terminator whatever the service writes.
const char *device_name(std::uint16_t dev_id, char *buf, std::size_t capacity);
const char *phy_layer_name(std::uint8_t layer, char *buf, std::size_t capacity);

} // namespace exlog
