#include "hex_text.h"

#include <cstdint>
#include <cstdio>
#include <limits>

#include "quoted_text.h"
#include "utf8_text.h"

namespace exlog::codec {

HexTextError::HexTextError(std::size_t line, std::size_t column, const std::string &problem)
    : std::runtime_error("line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
                         problem),
      line_(line), column_(column), problem_(problem)
{
}

namespace {

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool all_hex(std::string_view s)
{
    for (char c : s)
        if (hex_digit(c) < 0)
            return false;
    return !s.empty();
}

// A carriage return counts as a blank, so text pasted with CRLF line ends
// reads the same.
bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// A control byte other than a blank; a line feed ends a line.
bool is_control(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 || byte == 0x7F) && c != '\n' && !is_blank(c);
}

// The character that starts at text[at], quoted: a whole UTF-8 character,
// or the one byte there.
std::string character_at(std::string_view text, std::size_t at)
{
    const std::size_t length = utf8_length(text, at);
    return quote(text.substr(at, length == 0 ? 1 : length));
}

// The last offset that sixteen hex digits give.
constexpr std::uint64_t last_offset = std::numeric_limits<std::uint64_t>::max();

std::string hex_number(std::uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

struct Line {
    std::string_view text;
    std::size_t number;

    // Columns count characters, as an editor shows them.
    HexTextError error(std::size_t pos, const std::string &problem) const
    {
        return {number, column_of(text.substr(0, pos)), problem};
    }
    std::size_t skip_blanks(std::size_t pos) const
    {
        while (pos < text.size() && is_blank(text[pos]))
            ++pos;
        return pos;
    }
    std::size_t token_end(std::size_t pos) const
    {
        while (pos < text.size() && !is_blank(text[pos]))
            ++pos;
        return pos;
    }
    bool blank() const { return skip_blanks(0) == text.size(); }
};

std::vector<Line> split_lines(std::string_view text)
{
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        lines.push_back({text.substr(start, end - start), lines.size() + 1});
        start = end + 1;
    }
    return lines;
}

// hexdump and od without -C print 16-bit words, whose bytes are in the
// order of the host that printed them.
HexTextError word_dump(const Line &line, std::size_t pos, std::string_view group)
{
    return line.error(pos, "bytes of two hex digits were expected after the offset, not " + quote(group) +
                               "; a dump of words is in the byte order of the host that printed it, so copy the "
                               "output of hexdump -C or xxd instead");
}

// Appends the bytes of the groups in line.text[begin, end): hex digits, two
// a byte, the groups separated by blanks or colons. Where `single_bytes`,
// every group is one byte.
void read_groups(const Line &line, std::size_t begin, std::size_t end, std::vector<unsigned char> &out,
                 bool single_bytes = false)
{
    const std::string_view t = line.text;
    std::size_t pos = begin;
    while (pos < end) {
        if (is_blank(t[pos]) || t[pos] == ':') {
            ++pos;
            continue;
        }
        std::size_t group_end = pos;
        while (group_end < end && hex_digit(t[group_end]) >= 0)
            ++group_end;
        const std::string_view group = t.substr(pos, group_end - pos);
        if (group_end < end && !is_blank(t[group_end]) && t[group_end] != ':')
            throw line.error(group_end, character_at(t, group_end) + " is not a hex digit");
        if (single_bytes && group.size() != 2)
            throw word_dump(line, pos, group);
        if (group.size() % 2 != 0)
            throw line.error(pos, "the group " + quote(group) + " has an odd number of hex digits");
        for (std::size_t i = 0; i < group.size(); i += 2)
            out.push_back(static_cast<unsigned char>(hex_digit(group[i]) * 16 + hex_digit(group[i + 1])));
        pos = group_end;
    }
}

// The text column of a dump: printable ASCII as itself, every other byte a dot.
std::string text_column(const unsigned char *bytes, std::size_t size)
{
    std::string text;
    for (std::size_t i = 0; i < size; ++i)
        text += bytes[i] >= 0x20 && bytes[i] < 0x7F ? static_cast<char>(bytes[i]) : '.';
    return text;
}

std::string_view without_trailing_blanks(std::string_view s)
{
    while (!s.empty() && is_blank(s.back()))
        s.remove_suffix(1);
    return s;
}

enum class Layout { plain, xxd, hexdump };

// xxd's offset: hex digits and a colon.
bool is_xxd_offset(std::string_view token)
{
    return token.size() >= 2 && token.back() == ':' && all_hex(token.substr(0, token.size() - 1));
}

// A line of hexdump -C as a copy without its text column gives it: an
// offset of eight digits, two spaces, then one to sixteen bytes.
bool is_hexdump_line(const Line &line)
{
    const std::string_view t = line.text;
    const std::size_t begin = line.skip_blanks(0);
    if (t.size() < begin + 12 || !all_hex(t.substr(begin, 8)) || t.substr(begin + 8, 2) != "  " ||
        hex_digit(t[begin + 10]) < 0)
        return false;
    std::size_t count = 0;
    for (std::size_t pos = line.skip_blanks(begin + 8); pos < t.size(); ++count) {
        const std::size_t end = line.token_end(pos);
        if (end - pos != 2 || !all_hex(t.substr(pos, 2)) || count == 16)
            return false;
        pos = line.skip_blanks(end);
    }
    return true;
}

// Groups of six digits or more followed by a shorter one, "00000010" then
// "65", are how offset columns look.
bool looks_like_offset(std::string_view first, std::string_view next)
{
    return first.size() >= 6 && first.size() > next.size();
}

// The form of a line, from its first groups. A first group that looks like
// an offset is refused in any form but the two above, as an offset taken for
// data, or data for an offset, would give other bytes: so is an offset
// glued to its data ("00000010:6565"), where xxd puts a space.
Layout layout_of(const Line &line)
{
    const std::size_t begin = line.skip_blanks(0);
    const std::size_t end = line.token_end(begin);
    const std::string_view first = line.text.substr(begin, end - begin);
    if (is_xxd_offset(first))
        return Layout::xxd;
    if (const std::size_t colon = first.find(':'); colon != std::string_view::npos) {
        const std::string_view offset = first.substr(0, colon);
        const std::string_view rest = first.substr(colon + 1);
        if (all_hex(offset) && looks_like_offset(offset, rest.substr(0, rest.find(':'))))
            throw line.error(begin, quote(first.substr(0, colon + 1)) +
                                        " may be an offset glued to data: xxd puts a space after the colon of an "
                                        "offset, so copy the dump as xxd prints it, or put spaces between the bytes "
                                        "of data");
    }
    if (!all_hex(first))
        return Layout::plain;
    if (line.text.find('|') != std::string_view::npos || is_hexdump_line(line))
        return Layout::hexdump;
    const std::size_t second_begin = line.skip_blanks(end);
    const std::size_t second_end = line.token_end(second_begin);
    const std::string_view second = line.text.substr(second_begin, second_end - second_begin);
    if (second.empty() || !looks_like_offset(first, second))
        return Layout::plain;
    if (second.size() != 2)
        throw word_dump(line, second_begin, second);
    throw line.error(begin, quote(first) +
                                " may be an offset or data: offsets are read where xxd (digits and a colon) or "
                                "hexdump -C (eight digits and two spaces) print them, so copy the dump as one of "
                                "them prints it, or put spaces between the bytes of data");
}

// A line of a text without offsets that has them.
void check_no_offset(const Line &line, std::size_t first_line)
{
    const Layout layout = layout_of(line);
    if (layout == Layout::plain)
        return;
    const std::size_t begin = line.skip_blanks(0);
    const std::string_view first = line.text.substr(begin, line.token_end(begin) - begin);
    const char *what = layout == Layout::xxd ? " is an offset as xxd prints it" : " begins a line of hexdump -C";
    throw line.error(begin, quote(first) + what + ", but line " + std::to_string(first_line) +
                                " has no offset column; every line must be in the form of the first");
}

// The lines of xxd or hexdump -C: each offset must continue the bytes read
// so far, or close the repeats that a "*" stands for.
class OffsetDumpReader {
public:
    explicit OffsetDumpReader(Layout layout) : layout_(layout) {}

    void read(const Line &line)
    {
        const std::size_t begin = line.skip_blanks(0);
        const std::size_t end = line.token_end(begin);
        std::string_view offset_text = line.text.substr(begin, end - begin);
        if (offset_text == "*" && line.skip_blanks(end) == line.text.size()) {
            if (last_line_.empty())
                throw line.error(begin, "'*' repeats the line above it, but no line of bytes comes before it");
            repeat_mark_ = line.number;
            return;
        }
        if (layout_ == Layout::xxd) {
            if (offset_text.size() < 2 || offset_text.back() != ':')
                throw line.error(begin, "an offset and a colon were expected, as on the first line");
            offset_text.remove_suffix(1);
        }
        if (!all_hex(offset_text) || offset_text.size() > 16)
            throw line.error(begin, "an offset in hex digits was expected, not " + quote(offset_text));
        const std::uint64_t offset = std::stoull(std::string(offset_text), nullptr, 16);
        take_offset(line, begin, offset);

        std::vector<unsigned char> line_bytes;
        const std::size_t text_start = bytes_end(line, end);
        read_groups(line, end, text_start, line_bytes, layout_ == Layout::hexdump);
        if (!line_bytes.empty() && line_bytes.size() - 1 > last_offset - offset)
            throw line.error(begin, "the bytes of the line run past offset " + hex_number(last_offset) +
                                        ", the last that an offset of sixteen hex digits gives");
        check_text_column(line, text_start, line_bytes);
        if (!line_bytes.empty())
            last_line_ = line_bytes;
        bytes_.insert(bytes_.end(), line_bytes.begin(), line_bytes.end());
    }

    std::vector<unsigned char> finish(std::size_t last_line_number)
    {
        if (repeat_mark_ != 0)
            throw HexTextError(last_line_number, 1,
                               "the '*' on line " + std::to_string(repeat_mark_) +
                                   " is not followed by an offset, so how often the line repeats is unknown");
        return std::move(bytes_);
    }

private:
    void take_offset(const Line &line, std::size_t column, std::uint64_t offset)
    {
        if (!have_base_) {
            base_ = offset;
            have_base_ = true;
        }
        // Offsets do not wrap round to 0.
        if (bytes_.size() > last_offset - base_)
            throw line.error(column, "offset " + hex_number(offset) + " follows a byte at offset " +
                                         hex_number(last_offset) + ", the last that an offset can give");
        const std::uint64_t expected = base_ + bytes_.size();
        if (repeat_mark_ != 0) {
            const std::uint64_t repeat = last_line_.size();
            if (offset < expected || (offset - expected) % repeat != 0)
                throw line.error(column, "offset " + hex_number(offset) + " does not end a run of the " +
                                             std::to_string(repeat) + " bytes that the '*' on line " +
                                             std::to_string(repeat_mark_) + " repeats");
            if (bytes_.size() > max_repeated_bytes || offset - expected > max_repeated_bytes - bytes_.size())
                throw line.error(column, "the '*' on line " + std::to_string(repeat_mark_) + " stands for " +
                                             hex_number(offset - expected) + " bytes, more than the " +
                                             hex_number(max_repeated_bytes) + " that the viewer reads");
            while (base_ + bytes_.size() < offset)
                bytes_.insert(bytes_.end(), last_line_.begin(), last_line_.end());
            repeat_mark_ = 0;
        } else if (offset != expected) {
            throw line.error(column, "offset " + hex_number(offset) + " where the bytes above end at " +
                                         hex_number(expected));
        }
    }

    // A text column, where the line has one, must show the bytes read: that
    // catches a dump of swapped words (xxd -e) and a column read as bytes.
    // Blanks at the end of a line may have been lost in the copy.
    void check_text_column(const Line &line, std::size_t start, const std::vector<unsigned char> &bytes) const
    {
        std::string_view given = without_trailing_blanks(line.text.substr(start));
        if (layout_ == Layout::hexdump && !given.empty()) {
            given.remove_prefix(1); // the opening bar
            if (!given.empty() && given.back() == '|')
                given.remove_suffix(1);
        }
        if (given.empty())
            return;
        const std::string expected = text_column(bytes.data(), bytes.size());
        const std::string_view shown_bytes = without_trailing_blanks(expected);
        const bool matches = layout_ == Layout::hexdump
                                 ? without_trailing_blanks(given) == shown_bytes
                                 : given.size() >= shown_bytes.size() &&
                                       given.substr(given.size() - shown_bytes.size()) == shown_bytes &&
                                       without_trailing_blanks(given.substr(0, given.size() - shown_bytes.size()))
                                           .empty();
        if (!matches)
            throw line.error(layout_ == Layout::hexdump ? start : start + 2, "the text column does not show the bytes before it (" +
                                        std::string(shown_bytes) +
                                        "); a dump of swapped words, such as xxd -e prints, reads wrong");
    }

    // Where the bytes of a line end and its text column begins: at the bar
    // in hexdump -C, at the two spaces after the groups in xxd.
    std::size_t bytes_end(const Line &line, std::size_t offset_end) const
    {
        const std::size_t end = layout_ == Layout::hexdump ? line.text.find('|', offset_end)
                                                           : line.text.find("  ", line.skip_blanks(offset_end));
        return end == std::string_view::npos ? line.text.size() : end;
    }

    Layout layout_;
    // Plain values rather than optionals: g++ at -O3 takes an optional's
    // guarded value for uninitialised here.
    bool have_base_ = false;
    std::uint64_t base_ = 0;
    std::vector<unsigned char> bytes_;
    std::vector<unsigned char> last_line_;
    std::size_t repeat_mark_ = 0; // the line of a "*" not yet closed; lines count from 1

};

} // namespace

// A control byte is no part of any form: a terminal's escape code pasted
// with the dump, or a file that is not text. It is named where it is,
// before any other complaint that it would cause.
void check_no_control_byte(const std::vector<Line> &lines)
{
    for (const Line &line : lines)
        for (std::size_t pos = 0; pos < line.text.size(); ++pos)
            if (is_control(line.text[pos]))
                throw line.error(pos, character_at(line.text, pos) +
                                          " is a control byte; hex text holds none but blanks and line breaks");
}

std::vector<unsigned char> parse_hex_text(std::string_view text)
{
    // An editor's byte-order mark is neither a byte nor a column.
    const std::vector<Line> lines = split_lines(without_byte_order_mark(text));
    check_no_control_byte(lines);
    std::size_t first = 0;
    while (first < lines.size() && lines[first].blank())
        ++first;
    if (first == lines.size())
        return {};

    const Layout layout = layout_of(lines[first]);
    if (layout == Layout::plain) {
        std::vector<unsigned char> bytes;
        for (std::size_t i = first; i < lines.size(); ++i) {
            if (i > first && !lines[i].blank())
                check_no_offset(lines[i], lines[first].number);
            read_groups(lines[i], 0, lines[i].text.size(), bytes);
        }
        return bytes;
    }
    OffsetDumpReader reader(layout);
    for (std::size_t i = first; i < lines.size(); ++i)
        if (!lines[i].blank())
            reader.read(lines[i]);
    return reader.finish(lines.size());
}

std::string format_hex_dump(const unsigned char *bytes, std::size_t size)
{
    std::string out;
    if (size == 0)
        return out; // as hexdump prints nothing, not even an end offset
    char cell[24];
    for (std::size_t start = 0; start < size; start += 16) {
        std::snprintf(cell, sizeof cell, "%08zx  ", start);
        out += cell;
        const std::size_t count = size - start < 16 ? size - start : 16;
        for (std::size_t i = 0; i < 16; ++i) {
            // cppcheck-suppress knownConditionTrueFalse ; count is 1 to 16, as start < size
            if (i < count) {
                std::snprintf(cell, sizeof cell, "%02x ", unsigned{bytes[start + i]});
                out += cell;
            } else {
                out += "   ";
            }
            if (i == 7)
                out += ' ';
        }
        out += " |" + text_column(bytes + start, count) + "|\n";
    }
    std::snprintf(cell, sizeof cell, "%08zx\n", size);
    out += cell;
    return out;
}

} // namespace exlog::codec
