/*
 * Builds log records and reports as byte arrays, and sets ports in their bit maps. Each encode
 * starts from a zeroed array and writes field by field, which the text fields depend on for their
 * padding. encode_slots joins encoded log records into one buffer. The port functions check the
 * range before they touch a map, so a refused port leaves it unchanged, and setting a port twice
 * has no further effect.
 */
#include "record_encoder.h"

#include <cstring>
#include <stdexcept>

namespace exlog::codec {

namespace {

void write_text(unsigned char *record, TextField field, const std::string &text, const char *name)
{
    // Checked before the copy, since a longer text would run over the fields behind it. A text of
    // exactly field.size bytes is accepted and leaves no NUL.
    if (text.size() > field.size)
        throw std::length_error(std::string(name) + " holds at most " + std::to_string(field.size) +
                                " bytes, not " + std::to_string(text.size()));
    // A text field holds a NUL only when its text is shorter than the field.
    // NOLINTNEXTLINE(bugprone-not-null-terminated-result)
    std::memcpy(record + field.offset, text.data(), text.size());
}

void write_words(unsigned char *record, BitMapField field, const std::array<std::uint64_t, 8> &words)
{
    // Words lie 8 bytes apart in array order, word 2 at field.offset + 16, and write puts the high
    // byte of each first.
    for (std::size_t k = 0; k < field.words; ++k)
        write(record, BeField<std::uint64_t>{field.offset + 8 * k}, words[k]);
}

void check_port(unsigned port, const PortMapRange &map)
{
    // Guards the shifts in the callers: port 0 would wrap around in port - 1 and give a shift far
    // beyond 63.
    if (port < map.first || port > map.last)
        throw std::out_of_range(port_outside(map, std::to_string(port)));
}

} // namespace

LogRecordBytes encode(const LogRecordFields &f)
{
    using namespace log_record;
    LogRecordBytes bytes{};
    unsigned char *r = bytes.data();
    write(r, syserr_code, f.syserr_code);
    write(r, dev_id, f.dev_id);
    write(r, errtype, f.errtype);
    write(r, dev_err_code, f.dev_err_code);
    write(r, phy_port_layer, f.phy_port_layer);
    write(r, port_bit_map, f.port_bit_map);
    write(r, dsap, f.dsap);
    write(r, uuid, f.uuid);
    write_text(r, description, f.description, "description");
    write(r, jiffies, f.jiffies);
    write(r, in_use, f.in_use);
    write(r, time_sec, f.time_sec);
    write(r, time_usec, f.time_usec);
    write(r, dev_inst, f.dev_inst);
    return bytes;
}

ReportBytes encode(const ReportFields &f)
{
    using namespace report;
    ReportBytes bytes{};
    unsigned char *r = bytes.data();
    write(r, uuid, f.uuid);
    write(r, dev_id, f.dev_id);
    write(r, dev_inst, f.dev_inst);
    write(r, exception_type, f.exception_type);
    write(r, error_type, f.error_type);
    write(r, dev_err_code, f.dev_err_code);
    write(r, syserr_code, f.syserr_code);
    write(r, phy_port_layer, f.phy_port_layer);
    write_words(r, port_bit_map, f.port_bit_map);
    write_text(r, description, f.description, "description");
    write(r, time_sec, f.time_sec);
    write(r, time_usec, f.time_usec);
    write(r, inband_port_bit_map, f.inband_port_bit_map);
    return bytes;
}

std::vector<unsigned char> encode_slots(const std::vector<LogRecordFields> &slots)
{
    std::vector<unsigned char> bytes;
    bytes.reserve(slots.size() * log_record::size);
    // Free slots are encoded too, so slot k begins at byte k * log_record::size. One description
    // that is too long throws, and no bytes are returned at all.
    for (const LogRecordFields &fields : slots) {
        const LogRecordBytes record = encode(fields);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return bytes;
}

// Takes the port as text, so a message can also repeat input that does not fit in an unsigned.
std::string port_outside(const PortMapRange &map, std::string_view port)
{
    return "port " + std::string(port) + " is outside " + map.name + " (ports " + std::to_string(map.first) +
           " to " + std::to_string(map.last) + ")";
}

void add_log_record_port(std::uint64_t &port_bit_map, unsigned port)
{
    check_port(port, log_record_port_range);
    // Port 8 sets bit 0 and port 64 sets bit 56. The one must be 64 bits wide, as a plain int
    // could not be shifted that far.
    port_bit_map |= std::uint64_t{1} << (port - 1 - log_record::port_map_shift);
}

void add_report_port(std::array<std::uint64_t, 8> &port_bit_map, unsigned port)
{
    check_port(port, report_port_range);
    // Counting from port - 1 keeps port 64 in word 0 at bit 63, while port 65 opens word 1 at bit
    // 0.
    port_bit_map[(port - 1) / 64] |= std::uint64_t{1} << ((port - 1) % 64);
}

void add_range_list_port(std::uint64_t &map, unsigned port)
{
    check_port(port, range_list_port_range);
    map |= std::uint64_t{1} << (port - 1);
}

} // namespace exlog::codec
