// Hex text read as it arrives, line by line, as bytes with the places where
// entries begin: several dumps pasted one after another are several
// entries, and a dump of any length (a whole log) is read in bounded
// memory, a '*' run included. The forms and rules are those of
// parse_hex_text (hex_text.h); beyond them:
//  - in xxd and hexdump -C text, an offset that goes back to 0 starts a new
//    entry (a dump taken from the middle of a file may start elsewhere);
//  - in plain hex, a block of lines after one or more empty lines is a new
//    entry.
// The time grows with the text (and with the bytes that '*' runs give), and
// the memory holds one line, the line of bytes that a '*' repeats, and fixed
// state, whatever the text's size. Host code only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "text/byte_source.h"
#include "hex/hex_text.h"

namespace exlog::codec {

// Bytes of one entry, in input order, as one call of HexStream::next gives
// them: at most max_chunk_bytes at a time.
struct HexChunk {
    std::vector<unsigned char> bytes;
    bool starts_entry = false; // the first bytes of an entry (also of the first)
    std::size_t line = 0;      // where they stand in the text, from 1
};

class HexStream {
public:
    // A '*' run is given in pieces of at most this many bytes.
    static constexpr std::size_t max_chunk_bytes = 4096;
    // A longer line is refused, at its first byte past the bound, rather
    // than held: no dump prints one near as long, and a record's bytes as
    // one line of plain hex take 660.
    static constexpr std::size_t max_line_bytes = std::size_t{1} << 20;

    explicit HexStream(ByteSource &source);
    ~HexStream();
    HexStream(const HexStream &) = delete;
    HexStream &operator=(const HexStream &) = delete;

    // The next bytes into `chunk`; false at the end of the text. Throws
    // HexTextError (line and column in characters) for a line that cannot
    // be read: the entry that it is in is broken off there, and reading
    // goes on at the next entry's start (the next offset 0 in xxd and
    // hexdump -C text; in plain hex, or where the first line tells no form,
    // the next line after blank lines). An entry that cannot end where the
    // next begins (a '*' not closed) is refused at that line, which then
    // begins the next entry. Throws std::system_error when the source
    // cannot be read.
    //
    // Each chunk holds the bytes of one line, or a piece of them, or a piece
    // of a '*' run (its line is that of the '*'), so the chunks are the same
    // however the source cuts the text. A line that begins an entry gives a
    // chunk even without bytes.
    bool next(HexChunk &chunk);

    // Passes over the rest of the entry whose bytes came last, as after a
    // bad line: for a reader that takes no more of an entry than it can use,
    // since a '*' may stand for up to 2^64 bytes.
    void skip_entry();

    // Passes over the rest of the '*' run that the last chunk came from,
    // and gives how many bytes that was (0 where the chunk was none of a
    // run): for a reader that counts the bytes of an entry past those that
    // it holds. The bytes of the '*' line's own and of the lines after it
    // come next as before.
    std::uint64_t skip_run();

    // The bytes of that run still to come, without passing over them: for
    // a reader that refuses an entry which a '*' would bring past a bound.
    std::uint64_t run_left() const;

private:
    class Reader;
    std::unique_ptr<Reader> reader_;
};

} // namespace exlog::codec
