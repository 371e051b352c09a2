// Entries in their --json form (entry_to_json.h) for the tests of the sinks:
// log records and reports built field by field, and the entries that are
// not decoded (unreadable, too short, a data type without fields).
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "record/record_encoder.h"

namespace exlog::view::test {

struct Stamp {
    std::int32_t sec = 0;
    std::int32_t usec = 0;
};

nlohmann::ordered_json log_entry(const codec::LogRecordFields &fields, Stamp stamp, std::size_t number = 1,
                                 const std::string &source = "a.json");
nlohmann::ordered_json report_entry(const codec::ReportFields &fields, Stamp stamp, std::size_t number = 1,
                                    const std::string &source = "a.json");
// An entry of a JSON file that could not be read.
nlohmann::ordered_json unreadable_entry(std::size_t number = 1, const std::string &source = "a.json");
// A log record cut to 100 bytes.
nlohmann::ordered_json short_entry(Stamp stamp, std::size_t number = 1, const std::string &source = "a.json");
// Bytes of data type 1029, which the plug-in does not show.
nlohmann::ordered_json unknown_type_entry(Stamp stamp, std::size_t number = 1, const std::string &source = "a.json");

// A log record of device `dev_id` with ports 8 to 10 and a description.
codec::LogRecordFields log_fields(std::uint16_t dev_id, std::string description = "link down");

} // namespace exlog::view::test
