// The --json form of an entry: one object with every field decoded.
#pragma once

#include <nlohmann/json.hpp>

#include "entry_input.h"

namespace exlog::view {

// {"source", "entry", "data_type", "stamp": {"sec", "usec", "utc"}, then
// "catalogue", the name of the catalogue in use, and "record" with the
// fields in layout order, each code followed by its text;
// or, for an entry that cannot be decoded, "bytes" in hex and, when it is
// too short for its layout, "skipped" with the reason}. An entry of a JSON
// file that could not be read has only "source", "entry" and "skipped".
// `skipped` is empty for an entry that is not skipped.
nlohmann::ordered_json entry_json(const Entry &entry, const std::string &skipped);

} // namespace exlog::view
