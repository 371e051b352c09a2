// exception_report: bytes 0 to 231 are read, big-endian.
//
//   0 uuid 4 | 4 dev_id 2 | 6 dev_inst 2 | 8 exception_type 1 | 9 error_type 1
//  10 dev_err_code 1 | 11 gap 1 | 12 syserr_code 4 | 16 phy_port_layer 1
//  17 port_bit_map 8 x 8 (unaligned) | 81 description 135 | 216 time_sec 4
// 220 time_usec 4 | 224 inband_port_bit_map 8
#pragma once

#include <cstddef>
#include <cstdint>

#include "record_field.h"

namespace exlog::report {

inline constexpr std::size_t size = 232;

inline constexpr BeField<std::int32_t> uuid{0};
inline constexpr BeField<std::uint16_t> dev_id{4};
inline constexpr BeField<std::uint16_t> dev_inst{6};
inline constexpr BeField<std::uint8_t> exception_type{8};
inline constexpr BeField<std::uint8_t> error_type{9};
inline constexpr BeField<std::uint8_t> dev_err_code{10};
inline constexpr BeField<std::uint32_t> syserr_code{12};
inline constexpr BeField<std::uint8_t> phy_port_layer{16};
// Bit i is port i + 1, ports 1 to 512. Not inline, as the field is passed
// by value: the device's compiler puts an inline constant of 8 bytes or
// less whose storage is needed into writable small data (.sdata).
constexpr BitMapField port_bit_map{17, 8};
inline constexpr TextField description{81, 135};
inline constexpr BeField<std::int32_t> time_sec{216};
inline constexpr BeField<std::int32_t> time_usec{220};
inline constexpr BeField<std::uint64_t> inband_port_bit_map{224};

inline constexpr std::uint8_t software_error = 1;

inline constexpr char exception_type_names[8][21] = {
    "CATASTROPHIC",         "HARD_ERROR",   "TRANSIENT", "RESETTABLE",
    "RESET_REPLAY_ALL_CFG", "DIAG_FAILURE", "WARNING",   "UNKNOWN"};

constexpr const char *exception_type_text(std::uint8_t type)
{
    return exception_type_names[type < 7 ? type : 7];
}

constexpr const char *error_type_text(std::uint8_t type)
{
    return type == software_error ? "SW" : "HW";
}

} // namespace exlog::report
