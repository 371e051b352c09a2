// Hex text as a support engineer copies it from a console, read back into
// bytes; and the dump that the viewer prints, which reads back the same way.
// Host code only.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace exlog::codec {

// A hex text that cannot be read. what() starts with the place:
// "line 3, column 12: ...", lines and columns counted from 1; columns count
// characters (UTF-8), and a leading byte-order mark is not one. Text from
// the input that the problem echoes is quoted (codec::quote).
class HexTextError : public std::runtime_error {
public:
    HexTextError(std::size_t line, std::size_t column, const std::string &problem);
    std::size_t line() const { return line_; }
    std::size_t column() const { return column_; }
    const std::string &problem() const { return problem_; } // what() without the place

private:
    std::size_t line_;
    std::size_t column_;
    std::string problem_;
};

// The most bytes that the lines a "*" stands for may bring a hex text to.
// A record has at most 330 bytes; without a bound, a three-line text whose
// end offset lies far away would fill the memory.
inline constexpr std::size_t max_repeated_bytes = std::size_t{1} << 20;

// Reads the bytes of a hex text in any of these forms, told apart by its
// first line that is not blank; every other line must be of the same form:
//  - plain hex digits, two per byte, in groups of any even length separated
//    by spaces, tabs, colons or line breaks ("de ad", "de:ad", "dead");
//  - xxd's lines: an offset and a colon, groups, then the text column after
//    two spaces;
//  - hexdump -C's lines: an offset of eight digits, two spaces, bytes, the
//    text column between bars (which a copy may leave out), a "*" for lines
//    that repeat the one above, and the end offset alone.
// With an offset column, every offset must follow from the bytes above it;
// the first one may be anything, so a dump taken from the middle of a file
// reads as well, and none goes past 0xffffffffffffffff (offsets do not wrap
// round to 0). The text is one entry: an offset that goes back to 0 begins
// a second dump, which is refused (HexStream reads several); blank lines
// between lines of plain hex do not end it. A first group that looks like
// an offset column but is in neither of those forms ("000000 40 03",
// "4003000500200300 02", an offset glued to data as in "00000000:00 01") is
// an error, not guessed at: an offset read as data, or data as an offset,
// would give other bytes. A UTF-8 byte-order mark at the start is skipped;
// a control byte other than a blank or line break is an error in every
// form, and so is a line of more than HexStream::max_line_bytes. The first
// bad line is named. Throws HexTextError.
std::vector<unsigned char> parse_hex_text(std::string_view text);

// The bytes in hexdump -C's layout, every line written out: sixteen bytes a
// line after an eight-digit offset, the text column between bars, and the
// end offset on a line of its own; nothing for no bytes.
std::string format_hex_dump(const unsigned char *bytes, std::size_t size);

} // namespace exlog::codec
