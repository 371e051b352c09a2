// The device-name and physical-layer lines, which both renderers print from
// the line-card service.
#pragma once

#include <cstddef>
#include <cstdint>

namespace exlog {

// Each fills buf (capacity bytes) with zero bytes, has the line-card service
// write the name into it, and prints the line. The buffer's last byte is
// kept a terminator whatever the service writes.
void print_device_name(std::uint16_t dev_id, char *buf, std::size_t capacity);
void print_phy_layer_name(std::uint8_t layer, char *buf, std::size_t capacity);

} // namespace exlog
