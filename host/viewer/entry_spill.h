// An entry as bytes and back, whole: every member, the captured members of a
// console capture's record too. --sort time holds its entries in this form
// and writes its sorted runs to temporary files in it (time_sort.h). The
// form is the process's own: it is read back by the process that wrote it,
// and by no other.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "viewer/entry.h"

namespace exlog::view {

// Bytes that are not an entry as append_spilled wrote it.
class SpillError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Appends the entry's form to `out`.
void append_spilled(const Entry &entry, std::string &out);

// The entry of the whole of `form`. Throws SpillError.
Entry read_spilled(std::string_view form);

} // namespace exlog::view
