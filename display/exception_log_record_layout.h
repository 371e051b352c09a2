// exception_log_record: 330 bytes, byte-packed, big-endian.
//
//   0 syserr_code  4 | 4 dev_id 2 | 6 errtype 1 | 7 dev_err_code 4 | 11 phy_port_layer 1
//  12 port_bit_map 8 | 20 dsap 4 | 24 uuid 4 | 28 description 128 | 156 jiffies 4
// 160 in_use 1 | 161 time_sec 4 | 165 time_usec 4 | 169 dev_inst 1 | 170 tail 160
#pragma once

#include <cstddef>
#include <cstdint>

#include "record_field.h"

namespace exlog::log_record {

inline constexpr std::size_t size = 330;
inline constexpr std::size_t read_size = 170; // bytes 0 to 169 are all a renderer reads

inline constexpr BeField<std::uint32_t> syserr_code{0};
inline constexpr BeField<std::uint16_t> dev_id{4};
inline constexpr BeField<std::uint8_t> errtype{6};
inline constexpr BeField<std::uint32_t> dev_err_code{7};
inline constexpr BeField<std::uint8_t> phy_port_layer{11};
inline constexpr BeField<std::uint64_t> port_bit_map{12};
inline constexpr BeField<std::int32_t> dsap{20};
inline constexpr BeField<std::int32_t> uuid{24};
inline constexpr TextField description{28, 128};
inline constexpr BeField<std::uint32_t> jiffies{156};
inline constexpr BeField<std::uint8_t> in_use{160};
inline constexpr BeField<std::int32_t> time_sec{161};
inline constexpr BeField<std::int32_t> time_usec{165};
inline constexpr BeField<std::uint8_t> dev_inst{169};
inline constexpr std::size_t tail_offset = 170;
inline constexpr std::size_t tail_size = 160;

inline constexpr std::uint8_t in_use_mark = 1;

// Bits 8 to 11 of dev_err_code index the error type catalogue.
constexpr std::int32_t error_type_index(std::uint32_t code)
{
    return static_cast<std::int32_t>((code >> 8) & 0x0FU);
}

// Only physical layer 3 carries a port map. Its bit k stands for port k + 8,
// so the map is shifted to put port 1 at bit 0; bits 57 to 63 fall away.
inline constexpr std::uint8_t port_map_layer = 3;
inline constexpr unsigned port_map_shift = 7;

constexpr std::uint64_t ports_from_port_bit_map(std::uint8_t layer, std::uint64_t map)
{
    return layer == port_map_layer ? map << port_map_shift : 0;
}

// Texts of errtype; every value outside 1 to 4 is "UNKNOWN".
inline constexpr char errtype_names[5][17] = {"UNKNOWN", "CATASTROPHIC", "NON-CATASTROPHIC",
                                              "WARNING", "INFORMATIONAL"};

constexpr const char *errtype_text(std::uint8_t errtype_value)
{
    return errtype_value < 5 ? errtype_names[errtype_value] : errtype_names[0];
}

} // namespace exlog::log_record
