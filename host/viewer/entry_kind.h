// What the page tells entries apart by, in colour, shape and word: a log
// record's errtype, a report, or an entry without fields.
#pragma once

#include <cstddef>
#include <string_view>

#include <nlohmann/json.hpp>

#include "viewer/time_bins.h"

namespace exlog::view {

struct EntryKind {
    std::string_view name;  // as the listing shows an errtype, or the page's word
    std::string_view css;   // the class that colours its marks (page.css)
    std::string_view shape; // the SVG path of its mark, about (0, 0), 10 units across
    std::string_view letter; // beside the mark where the shape is too small to tell
};

// In order of gravity; the errtypes first, as the log record numbers them
// from 1, then UNKNOWN.
inline constexpr EntryKind entry_kind_table[entry_kinds] = {
    {"CATASTROPHIC", "k0", "M0-6L6 0L0 6L-6 0Z", "C"},
    {"NON-CATASTROPHIC", "k1", "M0-6L6 5H-6Z", "N"},
    {"WARNING", "k2", "M-5-5H5V5H-5Z", "W"},
    {"INFORMATIONAL", "k3", "M-5 0A5 5 0 1 0 5 0A5 5 0 1 0-5 0Z", "I"},
    {"UNKNOWN", "k4", "M-5-5L5 5M5-5L-5 5", "U"},
    {"report", "k5", "M-6-2H-2V-6H2V-2H6V2H2V6H-2V2H-6Z", "R"},
    {"no fields", "k6", "M-6 0H6", "-"},
};

// The kind of an entry in its --json form (a capture's as well): its
// errtype_text, a report (data type 1028), or no fields.
std::size_t kind_of_entry(const nlohmann::ordered_json &entry);

} // namespace exlog::view
