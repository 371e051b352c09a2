/*
 * Reads the fields of raw log records and reports into plain structs, and turns port bit maps into
 * ascending lists of port numbers. The two decoders copy numbers as they stand and judge none of
 * them, so a slot whose in_use is 0 decodes like the others. They get no length, so the caller
 * must pass a pointer to a complete record. The port functions work on the decoded maps and share
 * add_ports.
 */
#include "record_decoder.h"

#include <cstring>

namespace exlog::codec {

namespace {

std::string read_text(const unsigned char *record, TextField field)
{
    const char *text = text_at(record, field);
    std::size_t length = 0;
    // The size test comes first because a text that fills its field has no NUL behind it. Bytes
    // after the first NUL are dropped.
    while (length < field.size && text[length] != '\0')
        ++length;
    return std::string(text, length);
}

// Ports first_port, first_port + 1, ... for bits 0 to bit_count - 1.
void add_ports(std::uint64_t map, unsigned bit_count, unsigned first_port, std::vector<unsigned> &ports)
{
    // bit_count must not exceed 64, the width of the map, or the shift would be undefined. Ports
    // are appended, so earlier ones stay.
    for (unsigned bit = 0; bit < bit_count; ++bit)
        if (((map >> bit) & 1U) != 0)
            ports.push_back(first_port + bit);
}

} // namespace

LogRecordFields decode_log_record(const unsigned char *r)
{
    using namespace log_record;
    LogRecordFields f;
    f.syserr_code = read(r, syserr_code);
    f.dev_id = read(r, dev_id);
    f.errtype = read(r, errtype);
    f.dev_err_code = read(r, dev_err_code);
    f.phy_port_layer = read(r, phy_port_layer);
    f.port_bit_map = read(r, port_bit_map);
    f.dsap = read(r, dsap);
    f.uuid = read(r, uuid);
    f.description = read_text(r, description);
    f.jiffies = read(r, jiffies);
    f.in_use = read(r, in_use);
    f.time_sec = read(r, time_sec);
    f.time_usec = read(r, time_usec);
    f.dev_inst = read(r, dev_inst);
    return f;
}

ReportFields decode_report(const unsigned char *r)
{
    using namespace report;
    ReportFields f;
    f.uuid = read(r, uuid);
    f.dev_id = read(r, dev_id);
    f.dev_inst = read(r, dev_inst);
    f.exception_type = read(r, exception_type);
    f.error_type = read(r, error_type);
    f.dev_err_code = read(r, dev_err_code);
    f.syserr_code = read(r, syserr_code);
    f.phy_port_layer = read(r, phy_port_layer);
    for (std::size_t k = 0; k < port_bit_map.words; ++k)
        f.port_bit_map[k] = word_at(r, port_bit_map, k);
    f.description = read_text(r, description);
    f.time_sec = read(r, time_sec);
    f.time_usec = read(r, time_usec);
    f.inband_port_bit_map = read(r, inband_port_bit_map);
    return f;
}

std::vector<unsigned> log_record_ports(std::uint64_t port_bit_map)
{
    // The map as the renderer lists it, whatever the layer: port 1 at bit 0.
    return range_list_ports(log_record::ports_from_port_bit_map(log_record::port_map_layer, port_bit_map));
}

std::vector<unsigned> report_ports(const std::array<std::uint64_t, 8> &port_bit_map)
{
    std::vector<unsigned> ports;
    // Word k starts at port 64k + 1: bit 0 of word 1 is port 65, and bit 63 of word 7 is port 512.
    for (unsigned k = 0; k < port_bit_map.size(); ++k)
        add_ports(port_bit_map[k], 64, 64 * k + 1, ports);
    return ports;
}

std::vector<unsigned> range_list_ports(std::uint64_t map)
{
    std::vector<unsigned> ports;
    add_ports(map, 64, 1, ports);
    return ports;
}

} // namespace exlog::codec
