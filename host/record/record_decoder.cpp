/*
 * Turns raw record bytes into field structs by walking the field table that belongs to the struct
 * asked for. One template serves both records and picks the way to read each row from the type of
 * its layout. The port functions share one walk over the set bits of a word. No length is passed
 * in, so the caller must supply a whole record.
 */
#include "record/record_decoder.h"

#include <cstring>

namespace exlog::codec {

namespace {

std::string read_text(const unsigned char *record, TextField field)
{
    const char *text = text_at(record, field);
    std::size_t length = 0;
    // The size is tested before the byte, so a text that fills its field is not read past its end.
    while (length < field.size && text[length] != '\0')
        ++length;
    return std::string(text, length);
}

// Ports first_port, first_port + 1, ... for bits 0 to bit_count - 1.
void add_ports(std::uint64_t map, unsigned bit_count, unsigned first_port, std::vector<unsigned> &ports)
{
    for (unsigned bit = 0; bit < bit_count; ++bit)
        if (((map >> bit) & 1U) != 0)
            ports.push_back(first_port + bit);
}

// Each field of the table from its offset.
template <class Fields> Fields decode_fields(const unsigned char *r)
{
    Fields f;
    for_each_field<table_of<Fields>()>([&](const auto &row) {
        using Layout = decltype(row.layout);
        // if constexpr discards the branches that would not compile for this row's member type.
        if constexpr (std::is_same_v<Layout, TextField>)
            f.*row.member = read_text(r, row.layout);
        else if constexpr (std::is_same_v<Layout, BitMapField>)
            for (std::size_t k = 0; k < row.layout.words; ++k)
                (f.*row.member)[k] = word_at(r, row.layout, k);
        else
            f.*row.member = read(r, row.layout);
    });
    return f;
}

} // namespace

LogRecordFields decode_log_record(const unsigned char *r)
{
    return decode_fields<LogRecordFields>(r);
}

ReportFields decode_report(const unsigned char *r)
{
    return decode_fields<ReportFields>(r);
}

std::vector<unsigned> log_record_ports(std::uint64_t port_bit_map)
{
    // The map as the renderer lists it, whatever the layer: port 1 at bit 0.
    return range_list_ports(log_record::ports_from_port_bit_map(log_record::port_map_layer, port_bit_map));
}

std::vector<unsigned> report_ports(const std::array<std::uint64_t, 8> &port_bit_map)
{
    std::vector<unsigned> ports;
    // Word k begins at port 64k + 1: bit 0 of word 1 is port 65, bit 63 of word 7 port 512.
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
