// Entries for the tests of the sinks, as they were read and in their --json
// form (entry_to_json.h): log records and reports built field by field, and
// the entries that are not decoded (unreadable, too short, a data type
// without fields).
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "record/record_encoder.h"
#include "viewer/entry.h"

namespace exlog::view::test {

struct Stamp {
    std::int32_t sec = 0;
    std::int32_t usec = 0;
};

// An entry as a source gives it, and why it is not decoded (as a sink is
// told: empty for one that is).
struct ReadEntry {
    Entry entry;
    std::string skipped;
};

ReadEntry read_log_entry(const codec::LogRecordFields &fields, Stamp stamp, std::size_t number = 1,
                         const std::string &source = "a.json");
ReadEntry read_report_entry(const codec::ReportFields &fields, Stamp stamp, std::size_t number = 1,
                            const std::string &source = "a.json");
// An entry of a JSON file that could not be read.
ReadEntry read_unreadable_entry(std::size_t number = 1, const std::string &source = "a.json");
// A log record cut to 100 bytes.
ReadEntry read_short_entry(Stamp stamp, std::size_t number = 1, const std::string &source = "a.json");
// Bytes of data type 1029, which the plug-in does not show.
ReadEntry read_unknown_type_entry(Stamp stamp, std::size_t number = 1, const std::string &source = "a.json");

// The --json form of such an entry.
nlohmann::ordered_json json_of(const ReadEntry &read);

// The same in their --json form:
nlohmann::ordered_json log_entry(const codec::LogRecordFields &fields, Stamp stamp, std::size_t number = 1,
                                 const std::string &source = "a.json");
nlohmann::ordered_json report_entry(const codec::ReportFields &fields, Stamp stamp, std::size_t number = 1,
                                    const std::string &source = "a.json");
nlohmann::ordered_json unreadable_entry(std::size_t number = 1, const std::string &source = "a.json");
nlohmann::ordered_json short_entry(Stamp stamp, std::size_t number = 1, const std::string &source = "a.json");
nlohmann::ordered_json unknown_type_entry(Stamp stamp, std::size_t number = 1, const std::string &source = "a.json");

// A console capture's entry of its --json object: the members it has
// (data type 1027 where it has none), its record read as the viewer reads
// one back (codec::captured_record_from_json).
CapturedEntry captured_of(const nlohmann::ordered_json &entry);

// A log record of device `dev_id` with ports 8 to 10 and a description.
codec::LogRecordFields log_fields(std::uint16_t dev_id, std::string description = "link down");

} // namespace exlog::view::test
