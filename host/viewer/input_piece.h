// A piece of one input, read on its own where the input's form allows it
// to be cut (work_pieces.h): JSON Lines at a line end, a binary log at a
// slot's end. The piece knows what the pieces before it hold that its
// entries' numbers and places depend on, so that it is read as the whole
// input would read it there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "text/byte_source.h"

namespace exlog::view {

struct InputPiece {
    enum class Form : std::uint8_t { json_lines, slots };
    Form form = Form::json_lines;
    std::uint64_t begin = 0; // in bytes of the file
    std::uint64_t end = 0;
    bool first = false;
    bool last = false;
    // JSON Lines: the line at `begin`, the lines before it that hold more
    // than blanks (one value each, as JSON Lines have), and those in it.
    std::size_t first_line = 1;
    std::size_t values_before = 0;
    std::size_t lines_with_values = 0;
    // A log: the index of the slot at `begin`, and the slots in use before.
    std::uint64_t first_slot = 0;
    std::int32_t shown_before = 0;
};

// The bytes of a piece of a file. Throws InputError "NAME: cannot open:
// ..." or "NAME: cannot read: ...", as a whole input does.
class PieceInput final : public codec::ByteSource {
public:
    PieceInput(const std::string &file, const InputPiece &piece);
    ~PieceInput() override;
    PieceInput(const PieceInput &) = delete;
    PieceInput &operator=(const PieceInput &) = delete;

    std::size_t read(char *into, std::size_t size) override;

private:
    std::string name_;
    std::FILE *file_ = nullptr;
    std::uint64_t left_ = 0;
};

} // namespace exlog::view
