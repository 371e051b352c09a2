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

#include "record/record_fields.h"

namespace exlog::codec {

using LogRecordBytes = std::array<unsigned char, log_record::size>;
using ReportBytes = std::array<unsigned char, report::size>;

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
