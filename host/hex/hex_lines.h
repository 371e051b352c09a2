// The forms of hex text read a line at a time: which lines begin an entry,
// the bytes that each line gives, and the offsets that must follow from
// them. HexReader (hex_reader.h) gives it the lines of a text in order; the
// forms and their rules are those that hex_text.h describes. Host code only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace exlog::codec {

// What one line gives, in this order: the bytes of the run that a '*' above
// it stands for (`pattern` over and over, `repeats` bytes in all), then its
// own bytes.
struct HexLine {
    bool starts_entry = false;
    std::uint64_t repeats = 0;
    std::size_t repeat_mark = 0; // the line of the '*', from 1
    std::vector<unsigned char> pattern;
    std::vector<unsigned char> bytes;
};

struct HexRules {
    // The text is one entry: an offset that goes back to 0 is refused as a
    // second dump, and blocks of plain hex between blank lines are one.
    // Otherwise each of them begins an entry.
    bool one_entry = false;
    // The most bytes that a '*' may bring an entry to; 0 for no bound.
    std::uint64_t repeat_bound = 0;
};

class HexLineReader {
public:
    explicit HexLineReader(HexRules rules) : rules_(rules) {}

    // Whether the line begins an entry: the first line of the text that is
    // not blank; in xxd and hexdump -C text, an offset that goes back to 0;
    // where blocks are entries, the first line of plain hex after blank
    // lines; after a bad line, the first line that begins an entry in that
    // way. The entry before it ends here: throws HexTextError where it
    // cannot end so (a '*' not closed, a second dump in one entry), and is
    // then past it, so that the same line given again begins the next.
    bool begins_entry(std::string_view text, std::size_t number);

    // The bytes of a line that begins_entry has seen, into `out`. Throws
    // HexTextError for a line that cannot be read; its entry is broken off
    // there, and the lines that follow give nothing until one begins an
    // entry.
    void read(std::string_view text, std::size_t number, HexLine &out);

    // A line that runs past `bound` bytes, of which `held` are the first
    // ones: refused (HexTextError) at the first byte past the bound, as
    // read refuses a bad line, unless its entry is already broken off.
    void refuse_long(std::string_view held, std::size_t number, std::size_t bound);

    // The end of the text, after its `last` line: throws HexTextError for a
    // '*' not closed.
    void finish(std::size_t last);

    // The lines that follow give nothing until one begins an entry, as
    // after a bad line.
    void skip_entry();

    // xxd's own line of sixteen bytes: an offset of eight digits, a colon,
    // eight groups of four digits, two spaces and the text column, with
    // nothing after it.
    static constexpr std::size_t whole_xxd_line_chars = 67;
    static constexpr std::size_t whole_xxd_line_bytes = 16;

    // Where the text is such a line (its first whole_xxd_line_chars
    // characters) and continues the entry being read, at the offset where
    // its bytes end, with a text column that shows its bytes exactly: reads
    // it as begins_entry and read would, its bytes into `out`, and gives
    // true. Otherwise changes nothing and gives false, and the line is left
    // to them. Most lines of a long xxd dump are read so, without the
    // general reading's scans.
    bool read_whole_xxd_line(const char *text, unsigned char *out);

private:
    enum class Layout { unknown, plain, xxd, hexdump };
    enum class State { before_entry, in_entry, skipping };

    void begin_entry();
    bool goes_back_to_zero() const;
    void read_offset_line(std::string_view text, std::size_t number, HexLine &out);

    HexRules rules_;
    Layout layout_ = Layout::unknown;
    std::size_t form_line_ = 0; // the line that gave the layout
    State state_ = State::before_entry;
    bool after_blank_ = false; // a blank line since the last line that is not

    // The entry in xxd or hexdump -C text.
    std::uint64_t base_ = 0; // its first offset
    std::uint64_t next_ = 0; // where its next byte goes
    bool past_last_ = false; // its bytes reach 0xffffffffffffffff: no offset follows
    bool have_base_ = false;
    std::vector<unsigned char> last_line_; // the bytes that a '*' repeats
    std::size_t repeat_mark_ = 0;          // the line of a '*' not yet closed
};

// The text column of a dump: printable ASCII as itself, every other byte a dot.
std::string text_column(const unsigned char *bytes, std::size_t size);

} // namespace exlog::codec
