// Hex text from a ByteSource, split into lines as it arrives and read by
// HexLineReader: the reader behind HexStream, and behind parse_hex_text,
// which reads a text in memory as one entry. It holds one line of at most
// HexStream::max_line_bytes, the bytes that it gives, the line that a '*'
// repeats, and a buffer of fixed size. Host code only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "text/byte_source.h"
#include "hex/hex_lines.h"
#include "hex/hex_stream.h"

namespace exlog::codec {

class HexReader {
public:
    HexReader(ByteSource &source, HexRules rules);

    // As HexStream::next, skip_entry, skip_run and run_left.
    bool next(HexChunk &chunk);
    void skip_entry();
    std::uint64_t skip_run();
    std::uint64_t run_left() const { return pending_ ? run_left_ : 0; }

private:
    bool fill();
    void skip_byte_order_mark();
    bool fetch_line();
    bool give_pending(HexChunk &chunk);
    bool read_whole_xxd_line(HexChunk &chunk);

    ByteSource &source_;
    HexLineReader lines_;

    std::vector<char> buffer_;
    std::size_t at_ = 0;  // the first byte of buffer_ not yet taken
    std::size_t end_ = 0; // the end of what buffer_ holds
    bool source_done_ = false;

    std::string line_;       // a line that the buffer did not hold whole, without its line feed
    std::string_view text_;  // the line read: into buffer_, or line_
    std::size_t number_ = 0; // its number, from 1
    bool cut_ = false;       // it runs past max_line_bytes, which line_ holds
    bool text_done_ = false; // no line follows
    bool have_line_ = false; // line_ waits to be read
    bool finished_ = false;

    // What the last line read gives, as far as it is not given yet.
    HexLine got_;
    bool pending_ = false;
    bool start_ = false;
    std::uint64_t run_left_ = 0;
    std::size_t run_phase_ = 0;
    std::size_t bytes_at_ = 0;
    std::size_t got_number_ = 0;
};

} // namespace exlog::codec
