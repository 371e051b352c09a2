// The entries of a JSON input (an array, one object, or JSON Lines), read
// through JsonStream one at a time.
#pragma once

#include <memory>
#include <string>

#include "viewer/entry_source.h"

namespace exlog::view {

// Each value is an entry (entry_from_json.h); one that is no entry comes as
// an unreadable one. Malformed JSON is the report's input fault at its line
// and column: in JSON Lines the next line goes on, an array or an object
// ends there. The first value that is read must be an array or an object:
// the input is not entries otherwise, and ends. A slot in use without its
// Log# number gets the next one of the input, counted from 0.
std::unique_ptr<EntrySource> json_source(Input &input, Report &report);
// The same over any bytes, named `name` in entries and messages.
std::unique_ptr<EntrySource> json_source(codec::ByteSource &bytes, const std::string &name, Report &report);

} // namespace exlog::view
