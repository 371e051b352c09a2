// The stored-entry data types that the plug-in shows, with the layout each
// one needs whole before the plug-in may read it, and the size of its
// record.
#pragma once

#include <cstddef>
#include <cstdint>

#include <nlohmann/json_fwd.hpp>

#include "json/member_value.h"

namespace exlog::view {

struct DataKind {
    std::int32_t data_type;
    const char *name;        // on the command line and in JSON: "log", "report"
    const char *title;       // in messages
    std::size_t min_size;    // the bytes the renderer reads
    std::size_t record_size; // the whole record; bytes after it belong to no record
};

// Null for a data type the plug-in does not show.
const DataKind *kind_of(std::int32_t data_type);

// The most bytes of an entry that the viewer holds: its record, or for a
// data type that the plug-in does not show, enough for any record (a slot
// has 330 bytes) and little enough for any input. The bytes after them are
// counted and reported, never held.
inline constexpr std::size_t max_unknown_entry_bytes = std::size_t{64} << 10;
std::size_t held_bytes(std::int32_t data_type);

// "log", "report", or an integer (a JSON number, or text in decimal or 0x
// hexadecimal). Throws codec::RecordJsonError.
std::int32_t data_type_from_json(const nlohmann::json &value);
// The same of a value read from text without a JSON value.
std::int32_t data_type_from_member(const codec::MemberValue &value);

} // namespace exlog::view
