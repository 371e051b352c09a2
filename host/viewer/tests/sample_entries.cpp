/*
 * Builds sample entries for tests in two forms, as read and as JSON. Field values are encoded to
 * record bytes by the codec and wrapped with source, number and stamp; the JSON builders make that
 * same entry first and pass it through entry_to_json, so both forms agree. An entry that is not
 * decoded carries its reason as fixed text, which nothing here works out from the bytes. Captured
 * entries go the other way, from a JSON object to the viewer's structure. No state is kept between
 * calls.
 */
#include "viewer/tests/sample_entries.h"

#include <array>
#include <string>
#include <vector>

#include "capture/capture_json.h"
#include "viewer/entry.h"
#include "viewer/entry_to_json.h"
#include "exceptionlog.h"

namespace exlog::view::test {

namespace {

// Copies the first size bytes, so size must not exceed what bytes holds; a smaller one cuts the
// record short.
template <class Bytes>
ReadEntry entry_of(std::int32_t data_type, const Bytes &bytes, std::size_t size, Stamp stamp, std::size_t number,
                   const std::string &source, const std::string &skipped = {})
{
    ReadEntry read;
    Entry &entry = read.entry;
    entry.source = source;
    entry.number = number;
    entry.place = source + ", entry " + std::to_string(number);
    entry.data_type = data_type;
    entry.stamp = entry_stamp_t{stamp.sec, stamp.usec};
    entry.bytes.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
    entry.size = size;
    read.skipped = skipped;
    return read;
}

} // namespace

ReadEntry read_log_entry(const codec::LogRecordFields &fields, Stamp stamp, std::size_t number,
                         const std::string &source)
{
    const codec::LogRecordBytes bytes = codec::encode(fields);
    return entry_of(EXCEPTIONLOG_DATA_TYPE_LOG_RECORD, bytes, bytes.size(), stamp, number, source);
}

ReadEntry read_report_entry(const codec::ReportFields &fields, Stamp stamp, std::size_t number,
                            const std::string &source)
{
    const codec::ReportBytes bytes = codec::encode(fields);
    return entry_of(EXCEPTIONLOG_DATA_TYPE_REPORT, bytes, bytes.size(), stamp, number, source);
}

ReadEntry read_unreadable_entry(std::size_t number, const std::string &source)
{
    // There are no bytes or stamp to give, so entry_of is not used. The reason goes into
    // entry.unreadable, while read.skipped stays empty.
    ReadEntry read;
    read.entry.source = source;
    read.entry.number = number;
    read.entry.place = source + ", entry " + std::to_string(number);
    read.entry.unreadable = "3:5: entry " + std::to_string(number) + ", record.dev_id: 65536 is outside 0 to 65535";
    return read;
}

ReadEntry read_short_entry(Stamp stamp, std::size_t number, const std::string &source)
{
    // The record is encoded whole and entry_of then copies 100 bytes of it. The reason has the
    // sizes written out, so it must be changed along with the 100.
    const codec::LogRecordBytes bytes = codec::encode(log_fields(32));
    return entry_of(EXCEPTIONLOG_DATA_TYPE_LOG_RECORD, bytes, 100, stamp, number, source,
                    "100 bytes, fewer than the 170 that a log record (data type 1027) needs");
}

ReadEntry read_unknown_type_entry(Stamp stamp, std::size_t number, const std::string &source)
{
    const std::array<unsigned char, 4> bytes = {0xc0, 0xff, 0xee, 0x00};
    // No reason is passed: an unknown data type is not a skipped entry, and its stamp still counts
    // when entries are selected.
    return entry_of(1029, bytes, bytes.size(), stamp, number, source);
}

nlohmann::ordered_json json_of(const ReadEntry &read)
{
    return entry_to_json(read.entry, read.skipped);
}

nlohmann::ordered_json log_entry(const codec::LogRecordFields &fields, Stamp stamp, std::size_t number,
                                 const std::string &source)
{
    return json_of(read_log_entry(fields, stamp, number, source));
}

nlohmann::ordered_json report_entry(const codec::ReportFields &fields, Stamp stamp, std::size_t number,
                                    const std::string &source)
{
    return json_of(read_report_entry(fields, stamp, number, source));
}

nlohmann::ordered_json unreadable_entry(std::size_t number, const std::string &source)
{
    return json_of(read_unreadable_entry(number, source));
}

nlohmann::ordered_json short_entry(Stamp stamp, std::size_t number, const std::string &source)
{
    return json_of(read_short_entry(stamp, number, source));
}

nlohmann::ordered_json unknown_type_entry(Stamp stamp, std::size_t number, const std::string &source)
{
    return json_of(read_unknown_type_entry(stamp, number, source));
}

codec::LogRecordFields log_fields(std::uint16_t dev_id, std::string description)
{
    codec::LogRecordFields f;
    f.syserr_code = 0x40030005;
    f.dev_id = dev_id;
    f.errtype = 3;
    f.dev_err_code = 0x20402;
    f.phy_port_layer = 3;
    for (unsigned port : {8u, 9u, 10u})
        codec::add_log_record_port(f.port_bit_map, port);
    f.dsap = -1;
    f.uuid = 2001;
    f.description = std::move(description);
    f.in_use = 1;
    // One second before the stamp 1751327999 that the selection test gives such a record, so that
    // mixing up the two times shows.
    f.time_sec = 1751327998;
    f.dev_inst = 1;
    return f;
}

CapturedEntry captured_of(const nlohmann::ordered_json &entry)
{
    CapturedEntry c;
    c.source = entry.value("source", "");
    c.number = entry.value("entry", std::size_t{0});
    // Kept apart from the text, so that a missing device differs from an empty one.
    c.has_device = entry.contains("device");
    c.device = entry.value("device", "");
    c.data_type = entry.value("data_type", EXCEPTIONLOG_DATA_TYPE_LOG_RECORD);
    // Each half of the stamp is optional: {"usec": 5} sets has_stamp and stamp_usec but leaves
    // stamp_sec as it was.
    if (const auto stamp = entry.find("stamp"); stamp != entry.end()) {
        c.has_stamp = true;
        if (stamp->contains("sec"))
            c.stamp_sec = stamp->at("sec").get<std::int32_t>();
        if (stamp->contains("usec"))
            c.stamp_usec = stamp->at("usec").get<std::int32_t>();
    }
    if (entry.contains("log"))
        c.log = entry.at("log").get<std::int32_t>();
    c.line = entry.value("line", std::uint64_t{0});
    // Presence alone counts here, whatever the member's value.
    c.partial = entry.contains("partial");
    c.has_catalogue = entry.contains("catalogue");
    c.catalogue = entry.value("catalogue", "");
    // Needs data_type set above, and must come before the record is read, which asks c.record for
    // its layout. Without a "record" member this leaves an empty record of the right layout.
    c.record.reset(c.data_type == EXCEPTIONLOG_DATA_TYPE_REPORT ? codec::CaptureLayout::report
                                                                 : codec::CaptureLayout::log_record);
    if (const auto record = entry.find("record"); record != entry.end())
        c.record = codec::captured_record_from_json(c.record.layout(), nlohmann::json(*record));
    return c;
}

} // namespace exlog::view::test
