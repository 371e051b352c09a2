/*
 * Writes field structs out as fixed-size record bytes, and sets single ports in the maps that
 * those structs carry. Encoding walks the struct's field table and writes each row at its layout's
 * offset, so the order of the rows does not affect the bytes. A text that is too long, or a port
 * outside its map, throws before that field or map is changed.
 */
#include "record/record_encoder.h"

#include <cstring>
#include <stdexcept>

namespace exlog::codec {

namespace {

void write_text(unsigned char *record, TextField field, const std::string &text, std::string_view name)
{
    // A text as long as the field passes: 128 bytes fill a log record's description and leave no
    // NUL, 129 throw.
    if (text.size() > field.size)
        throw std::length_error(std::string(name) + " holds at most " + std::to_string(field.size) +
                                " bytes, not " + std::to_string(text.size()));
    // A text field holds a NUL only when its text is shorter than the field.
    // NOLINTNEXTLINE(bugprone-not-null-terminated-result)
    std::memcpy(record + field.offset, text.data(), text.size());
}

void write_words(unsigned char *record, BitMapField field, const std::array<std::uint64_t, 8> &words)
{
    // The words array has eight entries, so field.words must not exceed 8.
    for (std::size_t k = 0; k < field.words; ++k)
        write(record, BeField<std::uint64_t>{field.offset + 8 * k}, words[k]);
}

// Must run before the shifts below: port 0 would wrap in port - 1 and give a shift or an index far
// outside the map.
void check_port(unsigned port, const PortMapRange &map)
{
    if (port < map.first || port > map.last)
        throw std::out_of_range(port_outside(map, std::to_string(port)));
}

// Each field of the table at its offset.
template <class Fields, std::size_t Size> std::array<unsigned char, Size> encode_fields(const Fields &f)
{
    // Zeroed first, because write_text copies only the text itself and the rest of its field has
    // to be NULs.
    std::array<unsigned char, Size> bytes{};
    unsigned char *r = bytes.data();
    for_each_field<table_of<Fields>()>([&](const auto &row) {
        using Layout = decltype(row.layout);
        if constexpr (std::is_same_v<Layout, TextField>)
            write_text(r, row.layout, f.*row.member, row.name);
        else if constexpr (std::is_same_v<Layout, BitMapField>)
            write_words(r, row.layout, f.*row.member);
        else
            write(r, row.layout, f.*row.member);
    });
    return bytes;
}

} // namespace

LogRecordBytes encode(const LogRecordFields &f)
{
    return encode_fields<LogRecordFields, log_record::size>(f);
}

ReportBytes encode(const ReportFields &f)
{
    return encode_fields<ReportFields, report::size>(f);
}

std::vector<unsigned char> encode_slots(const std::vector<LogRecordFields> &slots)
{
    std::vector<unsigned char> bytes;
    bytes.reserve(slots.size() * log_record::size);
    for (const LogRecordFields &fields : slots) {
        // A description that does not fit throws here, so the caller gets no partial log.
        const LogRecordBytes record = encode(fields);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return bytes;
}

std::string port_outside(const PortMapRange &map, std::string_view port)
{
    return "port " + std::string(port) + " is outside " + map.name + " (ports " + std::to_string(map.first) +
           " to " + std::to_string(map.last) + ")";
}

void add_log_record_port(std::uint64_t &port_bit_map, unsigned port)
{
    check_port(port, log_record_port_range);
    // Port 8 sets bit 0 and port 64 sets bit 56.
    port_bit_map |= std::uint64_t{1} << (port - 1 - log_record::port_map_shift);
}

void add_report_port(std::array<std::uint64_t, 8> &port_bit_map, unsigned port)
{
    check_port(port, report_port_range);
    // Port 300 is bit 43 of word 4, as 299 = 4 * 64 + 43.
    port_bit_map[(port - 1) / 64] |= std::uint64_t{1} << ((port - 1) % 64);
}

void add_range_list_port(std::uint64_t &map, unsigned port)
{
    check_port(port, range_list_port_range);
    map |= std::uint64_t{1} << (port - 1);
}

} // namespace exlog::codec
