// An entry read from a console capture, as every output gives it: the
// members of its --json object (capture_source.h lists them), held flat,
// its record's members as codec::CapturedFields. The source fills one in
// the room of one before: in steady state an entry costs no allocation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "capture/captured_fields.h"

namespace exlog::view {

struct CapturedEntry {
    std::string source;
    std::size_t number = 0; // "entry"
    bool has_device = false;
    std::string device;
    std::int32_t data_type = 0;
    // "stamp", with the parts that it has (none, read back from JSON that
    // gave an empty one); "utc" comes from sec.
    bool has_stamp = false;
    std::optional<std::int32_t> stamp_sec;
    std::optional<std::int32_t> stamp_usec;
    std::optional<std::int32_t> log;
    std::uint64_t line = 0;
    bool partial = false;
    bool has_catalogue = false;
    std::string catalogue;
    codec::CapturedFields record;
};

// Appends the entry's --json object, the bytes that
// nlohmann's dump(-1, ' ', false, error_handler_t::replace) of
// captured_json(entry) gives.
void append_captured_json(std::string &out, const CapturedEntry &entry);

// The entry's --json object as a JSON value, for the outputs that look
// its members up.
nlohmann::ordered_json captured_json(const CapturedEntry &entry);

} // namespace exlog::view
