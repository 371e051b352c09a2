// The device of an entry where the entry itself names none: what
// --device gives for its input, or else its path in a bundle.
#pragma once

#include <string>

#include "viewer/entry.h"

namespace exlog::view {

// Gives the entry `device` where it has none of its own (a console
// capture's prompt, a JSON entry's "device"): in `device`, and in the
// --json object of a capture's record too, after its "entry" as --json
// writes it. An empty `device` changes nothing.
void name_device(Entry &entry, const std::string &device);

} // namespace exlog::view
