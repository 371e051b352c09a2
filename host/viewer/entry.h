// An entry of the viewer's input: what every source gives, one at a time,
// and every sink takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "exceptionlog.h"
#include "viewer/captured_entry.h"

namespace exlog::view {

// An input that cannot be opened or read at all. The message starts with
// the input's name.
class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Entry {
    std::string source; // the file's name, or "standard input"
    // From 1 within its file: a JSON value, a hex dump, a binary file; for
    // a slot, the log that it is in.
    std::size_t number = 0;
    // How messages name it: "log.json, entry 2", or "log.raw" where its file
    // has one entry alone; for a slot, its log ("log.raw: slot 3" with it).
    std::string place;
    // The name of the device that logged it, where one is known: a console
    // capture's prompt names it; empty where nothing does.
    std::string device;
    std::int32_t data_type = 0;
    entry_stamp_t stamp{0, 0};
    // Its bytes, at most held_bytes(data_type) of them; `size` counts all
    // that the input gave, those after them too.
    std::vector<unsigned char> bytes;
    std::uint64_t size = 0;
    // A slot of a whole log: its index from 0, and for one in use the
    // number of its "Log#" banner.
    std::optional<std::uint64_t> slot;
    std::optional<std::int32_t> log_number;
    // Why an entry of a JSON input could not be read, placed in its file:
    // "9:5: entry 2, record.dev_id: 65536 is outside 0 to 65535". Empty for
    // an entry that was read; such an entry has no data type and no bytes.
    std::string unreadable;
    // An entry read from a console capture: the members of its --json
    // object, with the fields that the text carries and none else; such an
    // entry has no bytes, and every output gives it as this object.
    std::optional<CapturedEntry> captured;
};

// How messages name the entry: its place, and for a slot the slot too.
std::string where(const Entry &entry);

// Why an entry is too short for the plug-in to read, or nothing.
std::string too_short(const Entry &entry);

// Whether the entry is a slot that the show command shows (in_use 1).
bool is_shown_slot(const Entry &entry);

// The stamp that an entry without one gets: its record's own time, which
// is when the device logged it; 0 where it has no record of a known type.
entry_stamp_t record_time(std::int32_t data_type, const std::vector<unsigned char> &bytes);

} // namespace exlog::view
