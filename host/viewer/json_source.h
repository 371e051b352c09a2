// The entries of a JSON input (an array, one object, or JSON Lines), read
// through JsonStream one at a time.
#pragma once

#include <memory>
#include <optional>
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

// A piece of JSON Lines cut at a line end (input_piece.h): the first piece
// (no start) is read as any JSON input, the others go on from their start,
// their entries and places numbered as the whole input's.
struct JsonLinesStart {
    std::size_t first_line = 1;
    std::size_t values_before = 0;
};

class JsonLinesPiece : public EntrySource {
public:
    // Whether the piece, read through, was read as the whole input would
    // have read it, given the lines in it that hold more than blanks: in
    // lines form, a value on each of those lines, and no slot numbered by
    // the slots before the piece. Where it was not, what it gave is not
    // the whole input's.
    virtual bool read_as_whole(std::size_t lines_with_values) const = 0;
};

std::unique_ptr<JsonLinesPiece> json_lines_piece(codec::ByteSource &bytes, const std::string &name, Report &report,
                                                 std::optional<JsonLinesStart> start);

} // namespace exlog::view
