// Reads records back into their fields, through the same layouts that the
// renderers read and the encoder writes. Host code only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "record/record_encoder.h"

namespace exlog::codec {

// Reads bytes 0 to log_record::read_size - 1 of a log record; the tail
// belongs to no field. A description is its bytes up to the first NUL, or
// all 128 when it has none.
LogRecordFields decode_log_record(const unsigned char *record);

// Reads bytes 0 to report::size - 1 of a report.
ReportFields decode_report(const unsigned char *report);

// The port numbers of the maps, in increasing order: the inverses of the
// encoder's add_*_port. A log record's port_bit_map gives ports 8 to 64
// (bits 57 to 63 stand for no port and are left out); a report's 512-port
// map gives ports 1 to 512; a 64-bit range-list map ports 1 to 64.
std::vector<unsigned> log_record_ports(std::uint64_t port_bit_map);
std::vector<unsigned> report_ports(const std::array<std::uint64_t, 8> &port_bit_map);
std::vector<unsigned> range_list_ports(std::uint64_t map);

} // namespace exlog::codec
