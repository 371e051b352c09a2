// Where one large input can be cut into pieces that are read side by side
// (parallel_inputs.h), each as the whole input would read it there: JSON
// Lines at line ends, a binary log (--type slots) at slots' ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "viewer/input_piece.h"
#include "viewer/view_options.h"

namespace exlog::view {

// The pieces of `file`, of about `piece_bytes` each, in their order; none
// where the input is to be read whole: standard input or anything but a
// regular file, a file of fewer than two pieces, another form (a capture,
// hex, a JSON array or document, text that is not UTF-8, JSON whose first
// line holds no whole object), or one that cannot be opened, which its
// reading then reports. Reads through the file once: JSON Lines for the
// line ends and the lines with values before each piece (memchr), a log
// for the in_use of each slot.
std::vector<InputPiece> pieces_of(const std::string &file, const ViewOptions &options, std::uint64_t piece_bytes);

} // namespace exlog::view
