// The stored-entry data types that the plug-in shows, with the layout each
// one needs whole before the plug-in may read it.
#pragma once

#include <cstddef>
#include <cstdint>

#include <nlohmann/json_fwd.hpp>

namespace exlog::view {

struct DataKind {
    std::int32_t data_type;
    const char *name;     // on the command line and in JSON: "log", "report"
    const char *title;    // in messages
    std::size_t min_size; // the bytes the renderer reads
};

// Null for a data type the plug-in does not show.
const DataKind *kind_of(std::int32_t data_type);

// "log", "report", or an integer (a JSON number, or text in decimal or 0x
// hexadecimal). Throws codec::RecordJsonError.
std::int32_t data_type_from_json(const nlohmann::json &value);

} // namespace exlog::view
