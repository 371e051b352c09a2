// The stored entries of the viewer's input files: raw binary records, hex
// text, or JSON lists of entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "exceptionlog.h"
#include "view_options.h"

namespace exlog::view {

// A file that cannot be read or is not valid input. The message starts with
// the file's name and, where it helps, "LINE:COLUMN:" and the entry.
class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Entry {
    std::string source; // the file's name, or "standard input"
    std::size_t number; // from 1 within its file
    std::string place;  // how messages name the entry: "log.json, entry 2"
    std::int32_t data_type;
    entry_stamp_t stamp;
    std::vector<unsigned char> bytes;
    // Why an entry of a JSON file could not be read, placed in the file:
    // "9:5: entry 2, record.dev_id: 65536 is outside 0 to 65535". Empty for
    // an entry that was read; such an entry has no data type and no bytes.
    std::string unreadable;
};

// The entries of one file ("-" for standard input). Throws InputError, and
// UsageError where the options do not fit the input; an entry of a JSON
// file that cannot be read comes back as one whose `unreadable` says why.
std::vector<Entry> read_entries(const std::string &file, const ViewOptions &options);

} // namespace exlog::view
