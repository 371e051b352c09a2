// Builds records byte for byte at the offsets of their layouts, for the
// tests and the host programs. Host code only: the plug-in never writes a
// record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "exception_log_record_layout.h"
#include "exception_report_layout.h"

namespace exlog::codec {

using LogRecordBytes = std::array<unsigned char, log_record::size>;
using ReportBytes = std::array<unsigned char, report::size>;

// The fields of an exception_log_record, by the layout's names. The
// description holds raw bytes: up to 128, padded with NULs.
struct LogRecordFields {
    std::uint32_t syserr_code = 0;
    std::uint16_t dev_id = 0;
    std::uint8_t errtype = 0;
    std::uint32_t dev_err_code = 0;
    std::uint8_t phy_port_layer = 0;
    std::uint64_t port_bit_map = 0;
    std::int32_t dsap = 0;
    std::int32_t uuid = 0;
    std::string description;
    std::uint32_t jiffies = 0;
    std::uint8_t in_use = 0;
    std::int32_t time_sec = 0;
    std::int32_t time_usec = 0;
    std::uint8_t dev_inst = 0;
};

// The fields of an exception_report. port_bit_map[k] carries ports
// 64k + 1 to 64k + 64, port 64k + 1 at its bit 0. The description holds up
// to 135 raw bytes, padded with NULs.
struct ReportFields {
    std::int32_t uuid = 0;
    std::uint16_t dev_id = 0;
    std::uint16_t dev_inst = 0;
    std::uint8_t exception_type = 0;
    std::uint8_t error_type = 0;
    std::uint8_t dev_err_code = 0;
    std::uint32_t syserr_code = 0;
    std::uint8_t phy_port_layer = 0;
    std::array<std::uint64_t, 8> port_bit_map{};
    std::string description;
    std::int32_t time_sec = 0;
    std::int32_t time_usec = 0;
    std::uint64_t inband_port_bit_map = 0;
};

// Throws std::length_error when a description does not fit its field.
LogRecordBytes encode(const LogRecordFields &fields);
ReportBytes encode(const ReportFields &fields);

// The slots of a log, one record of 330 bytes each, back to back in their
// order, as the exception logger keeps them.
std::vector<unsigned char> encode_slots(const std::vector<LogRecordFields> &slots);

// Port maps by port number. A log record's port_bit_map stands for ports
// 8 to 64 (bit k is port k + 8); a report's 512-port map for ports 1 to 512;
// a 64-bit range-list map (the in-band map) for ports 1 to 64. Each throws
// std::out_of_range for a port that its map cannot hold.
void add_log_record_port(std::uint64_t &port_bit_map, unsigned port);
void add_report_port(std::array<std::uint64_t, 8> &port_bit_map, unsigned port);
void add_range_list_port(std::uint64_t &map, unsigned port);

// The ports that each map holds, and how a message names the map.
struct PortMapRange {
    unsigned first;
    unsigned last;
    const char *name;
};
inline constexpr PortMapRange log_record_port_range{log_record::port_map_shift + 1, 64, "a log record's port map"};
inline constexpr PortMapRange report_port_range{1, 512, "a report's port map"};
inline constexpr PortMapRange range_list_port_range{1, 64, "a 64-port map"};

// The message for a port that a map cannot hold, the port written as it was
// given: "port 99 is outside a log record's port map (ports 8 to 64)".
std::string port_outside(const PortMapRange &map, std::string_view port);

// Writes one big-endian field into a record.
// NOLINTNEXTLINE(readability-non-const-parameter): it writes the record
template <class T> void write(unsigned char *record, BeField<T> field, std::type_identity_t<T> value)
{
    using U = std::make_unsigned_t<T>;
    const U bits = static_cast<U>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i)
        record[field.offset + i] = static_cast<unsigned char>(bits >> (8 * (sizeof(T) - 1 - i)));
}

} // namespace exlog::codec
