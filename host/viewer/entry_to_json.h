// The --json form of an entry: one object with every field decoded.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "viewer/entry.h"

namespace exlog::view {

// {"source", "entry", "device" where the entry has one, "data_type", "stamp": {"sec", "usec", "utc"}, then
// "catalogue", the name of the catalogue in use, and "record" with the
// fields in layout order, each code followed by its text;
// or, for an entry that cannot be decoded, "bytes" in hex and, when it is
// too short for its layout, "skipped" with the reason}. A slot of a log has
// "slot" (its index) and, in use, "log" (its Log# number) after "entry",
// and its record's own time for its stamp. An entry of a JSON file that could not be read has only
// "source", "entry", "device" where it has one, and "skipped". `skipped` is empty for an entry that is
// not skipped. The viewer reads all of it back (entry_from_json.h).
nlohmann::ordered_json entry_to_json(const Entry &entry, const std::string &skipped);

// The same members as text, appended to `out`: the bytes of entry_to_json()'s
// dump(-1, ' ', false, error_handler_t::replace), without building it.
void write_entry_json(std::string &out, const Entry &entry, const std::string &skipped);

// The "record" object of a record of a data type that the plug-in shows.
nlohmann::ordered_json record_to_json(std::int32_t data_type, const unsigned char *bytes);

// Whether a member of that object is derived from the fields (a text from
// a catalogue, the ports shown, a time as UTC text), not a field itself.
bool is_derived_member(std::int32_t data_type, std::string_view name);

} // namespace exlog::view
