#include "hex/hex_lines.h"

#include <cstdio>
#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <utility>

#include "hex/hex_text.h"
#include "text/quoted_text.h"
#include "text/utf8_text.h"

namespace exlog::codec {

namespace {

// What each byte is to a dump: a hex digit's value (0 to 15), or a blank,
// or neither. Lines are scanned through it, one look-up a character.
constexpr int blank_kind = 16;
constexpr int other_kind = 17;
constexpr std::array<unsigned char, 256> kinds = [] {
    std::array<unsigned char, 256> table{};
    table.fill(other_kind);
    for (int i = 0; i < 10; ++i)
        table['0' + i] = static_cast<unsigned char>(i);
    for (int i = 0; i < 6; ++i) {
        table['a' + i] = static_cast<unsigned char>(10 + i);
        table['A' + i] = static_cast<unsigned char>(10 + i);
    }
    // A carriage return counts as a blank, so text pasted with CRLF line
    // ends reads the same.
    for (const char blank : {' ', '\t', '\r', '\v', '\f'})
        table[static_cast<unsigned char>(blank)] = blank_kind;
    return table;
}();

int kind_of(char c)
{
    return kinds[static_cast<unsigned char>(c)];
}

int hex_digit(char c)
{
    const int kind = kind_of(c);
    return kind < blank_kind ? kind : -1;
}

bool all_hex(std::string_view s)
{
    for (char c : s)
        if (hex_digit(c) < 0)
            return false;
    return !s.empty();
}

// The value of one to sixteen hex digits, or nothing for other text.
std::optional<std::uint64_t> offset_value(std::string_view digits)
{
    if (digits.empty() || digits.size() > 16)
        return std::nullopt;
    std::uint64_t value = 0;
    int kinds_seen = 0;
    for (char c : digits) {
        const int kind = kind_of(c);
        kinds_seen |= kind;
        value = value * 16 + static_cast<std::uint64_t>(kind & 15);
    }
    if (kinds_seen >= blank_kind)
        return std::nullopt;
    return value;
}

bool is_blank(char c)
{
    return kind_of(c) == blank_kind;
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
    std::string_view first_token() const
    {
        const std::size_t begin = skip_blanks(0);
        return text.substr(begin, token_end(begin) - begin);
    }
};

// A control byte is no part of any form: a terminal's escape code pasted
// with the dump, or a file that is not text. It is named where it is,
// before any other complaint about its line. Every line with one fails to
// read in some other way too (a control byte is no digit, blank or text
// column character), so the line is searched for one only then.
std::optional<HexTextError> control_byte_fault(const Line &line)
{
    for (std::size_t pos = 0; pos < line.text.size(); ++pos)
        if (is_control(line.text[pos]))
            return line.error(pos, character_at(line.text, pos) +
                                       " is a control byte; hex text holds none but blanks and line breaks");
    return std::nullopt;
}

// hexdump and od without -C print 16-bit words, whose bytes are in the
// order of the host that printed them.
HexTextError word_dump(const Line &line, std::size_t pos, std::string_view group)
{
    return line.error(pos, "bytes of two hex digits were expected after the offset, not " + quote(group) +
                               "; a dump of words is in the byte order of the host that printed it, so copy the "
                               "output of hexdump -C or xxd instead");
}

// Where the groups of a line end: at its end (plain hex), at the first two
// spaces after them (xxd's text column), at a bar (hexdump -C's).
enum class ColumnStart { none, two_spaces, bar };

// Four characters, the first in the low byte, whatever the host's byte
// order (one load where it is little-endian).
std::uint64_t four_characters(const char *text)
{
    const auto byte = [&](int i) { return std::uint64_t{static_cast<unsigned char>(text[i])}; };
    return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
}

std::uint64_t eight_characters(const char *first_four, const char *next_four)
{
    return four_characters(first_four) | four_characters(next_four) << 32;
}

constexpr std::uint64_t each_byte = 0x0101010101010101;

// The top bit of each of eight bytes under 0x80 that lies in [low, high]:
// adding 0x80 - low sets it, adding 0x7f - high does not, and no byte
// carries into the next.
std::uint64_t within(std::uint64_t bytes, unsigned low, unsigned high)
{
    return (bytes + (0x80 - low) * each_byte) & ~(bytes + (0x7f - high) * each_byte) & 0x80 * each_byte;
}

// The four bytes that eight hex digits give, all eight at once, the first
// in the low byte; false where any of them is no hex digit.
[[gnu::always_inline]] inline bool four_bytes(std::uint64_t characters, std::uint64_t &bytes)
{
    const std::uint64_t digits = within(characters, '0', '9');
    const std::uint64_t letters = within(characters | 0x20 * each_byte, 'a', 'f');
    if ((characters & 0x80 * each_byte) != 0 || (digits | letters) != 0x80 * each_byte)
        return false;
    const std::uint64_t nibbles = (characters & 0x0f * each_byte) + (letters >> 7) * 9;
    const std::uint64_t pairs = (nibbles << 4 | nibbles >> 8) & 0x00ff00ff00ff00ff;
    bytes = (pairs & 0xff) | (pairs >> 8 & 0xff00) | (pairs >> 16 & 0xff0000) | (pairs >> 24 & 0xff000000);
    return true;
}

// The text column of eight bytes, the first in the low byte: printable
// ASCII as itself, every other byte a dot.
std::uint64_t column_of_eight(std::uint64_t bytes)
{
    const std::uint64_t printable = within(bytes & 0x7f * each_byte, 0x20, 0x7e) & ~bytes;
    const std::uint64_t keep = (printable >> 7) * 0xff;
    return (bytes & keep) | ('.' * each_byte & ~keep);
}

// Eight bytes, the first from the low byte (one store where the host is
// little-endian).
void store_eight(std::uint64_t bytes, unsigned char *to)
{
    to[0] = static_cast<unsigned char>(bytes);
    to[1] = static_cast<unsigned char>(bytes >> 8);
    to[2] = static_cast<unsigned char>(bytes >> 16);
    to[3] = static_cast<unsigned char>(bytes >> 24);
    to[4] = static_cast<unsigned char>(bytes >> 32);
    to[5] = static_cast<unsigned char>(bytes >> 40);
    to[6] = static_cast<unsigned char>(bytes >> 48);
    to[7] = static_cast<unsigned char>(bytes >> 56);
}

// The sixteen bytes of xxd's eight groups " hhhh" from `groups` on, the
// first eight in `first` and the others in `second`, each first byte in the
// low byte; false where the text is not so.
[[gnu::always_inline]] inline bool whole_xxd_groups(const char *groups, std::uint64_t &first, std::uint64_t &second)
{
    const auto two_groups = [&](std::size_t g, std::uint64_t &bytes) {
        const char *group = groups + 5 * g;
        return group[0] == ' ' && group[5] == ' ' && four_bytes(eight_characters(group + 1, group + 6), bytes);
    };
    std::uint64_t pairs[4] = {};
    if (!two_groups(0, pairs[0]) || !two_groups(2, pairs[1]) || !two_groups(4, pairs[2]) || !two_groups(6, pairs[3]))
        return false;
    first = pairs[0] | pairs[1] << 32;
    second = pairs[2] | pairs[3] << 32;
    return true;
}

// xxd's own line of sixteen bytes after its offset: " hhhh" eight times,
// then the two spaces before the text column. Its bytes are appended, and
// where the text column starts is returned; nothing for any other line,
// which read_groups reads digit by digit (to the same bytes, where this
// reads them).
std::optional<std::size_t> read_fixed_xxd_groups(std::string_view t, std::size_t begin, std::vector<unsigned char> &out)
{
    constexpr std::size_t column = std::size_t{8} * 5; // from begin
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    if (t.size() < begin + column + 2 || t[begin + column] != ' ' || t[begin + column + 1] != ' ' ||
        !whole_xxd_groups(t.data() + begin, first, second))
        return std::nullopt;
    const std::size_t held = out.size();
    out.resize(held + 16);
    store_eight(first, out.data() + held);
    store_eight(second, out.data() + held + 8);
    return begin + column;
}

// Appends the bytes of the groups of line.text from `begin` on, in one pass:
// hex digits, two a byte, the groups separated by blanks or colons; where
// `single_bytes`, every group is one byte. Returns where they end, by
// `column`.
std::size_t read_groups(const Line &line, std::size_t begin, ColumnStart column, std::vector<unsigned char> &out,
                        bool single_bytes = false)
{
    const std::string_view t = line.text;
    if (column == ColumnStart::two_spaces)
        if (const std::optional<std::size_t> text_start = read_fixed_xxd_groups(t, begin, out))
            return *text_start;
    const std::size_t size = t.size();
    const auto value = [&](std::size_t at) { return kind_of(t[at]); };
    const auto separates = [&](char c) { return is_blank(c) || c == ':' || (column == ColumnStart::bar && c == '|'); };
    // Room for a byte every two characters, given back at the end.
    const std::size_t held = out.size();
    out.resize(held + (size - std::min(begin, size)) / 2);
    unsigned char *const first = out.data() + held;
    unsigned char *next = first;
    const auto done = [&](std::size_t at) {
        out.resize(held + static_cast<std::size_t>(next - first));
        return at;
    };
    bool past_blanks = false;
    std::size_t pos = begin;
    for (;;) {
        for (; pos < size && value(pos) >= blank_kind; ++pos) {
            const char c = t[pos];
            if (c == ' ' && column != ColumnStart::two_spaces)
                continue;
            if ((column == ColumnStart::bar && c == '|') ||
                (column == ColumnStart::two_spaces && past_blanks && c == ' ' && pos + 1 < size && t[pos + 1] == ' '))
                return done(pos);
            if (!separates(c))
                throw line.error(pos, character_at(t, pos) + " is not a hex digit");
            past_blanks = past_blanks || c == ':';
        }
        if (pos == size)
            return done(pos);
        past_blanks = true;
        const std::size_t group = pos;
        for (; pos + 1 < size; pos += 2) {
            const int high = value(pos);
            const int low = value(pos + 1);
            if ((high | low) >= blank_kind)
                break;
            *next++ = static_cast<unsigned char>(high * 16 + low);
        }
        if (pos < size && value(pos) < blank_kind)
            ++pos; // an odd digit
        if (pos < size && !separates(t[pos]))
            throw line.error(pos, character_at(t, pos) + " is not a hex digit");
        const std::size_t digits = pos - group;
        if (single_bytes && digits != 2)
            throw word_dump(line, group, t.substr(group, digits));
        if (digits % 2 != 0)
            throw line.error(group, "the group " + quote(t.substr(group, digits)) + " has an odd number of hex digits");
    }
}

std::string_view without_trailing_blanks(std::string_view s)
{
    while (!s.empty() && is_blank(s.back()))
        s.remove_suffix(1);
    return s;
}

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

} // namespace

namespace {

// The text column's character for each byte: printable ASCII as itself,
// every other byte a dot.
constexpr std::array<char, 256> column_characters = [] {
    std::array<char, 256> table{};
    for (int byte = 0; byte < 256; ++byte)
        table[static_cast<std::size_t>(byte)] = byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '.';
    return table;
}();

char column_character(unsigned char byte)
{
    return column_characters[byte];
}

// The size of the text column of the bytes without its trailing blanks.
std::size_t shown_size(const std::vector<unsigned char> &bytes)
{
    std::size_t size = bytes.size();
    while (size > 0 && bytes[size - 1] == ' ')
        --size;
    return size;
}

// Whether `text` is the first `size` characters of the text column of the bytes.
bool shows(std::string_view text, const std::vector<unsigned char> &bytes, std::size_t size)
{
    if (text.size() != size)
        return false;
    unsigned differs = 0; // no branch a character
    for (std::size_t i = 0; i < size; ++i)
        differs |= static_cast<unsigned char>(text[i] ^ column_character(bytes[i]));
    return differs == 0;
}

} // namespace

std::string text_column(const unsigned char *bytes, std::size_t size)
{
    std::string text(size, '.');
    for (std::size_t i = 0; i < size; ++i)
        text[i] = column_character(bytes[i]);
    return text;
}

namespace {

enum class Form { plain, xxd, hexdump };

// The form of a line, from its first groups. A first group that looks like
// an offset is refused in any form but the two above, as an offset taken for
// data, or data for an offset, would give other bytes: so is an offset
// glued to its data ("00000010:6565"), where xxd puts a space.
Form form_of(const Line &line)
{
    const std::size_t begin = line.skip_blanks(0);
    const std::size_t end = line.token_end(begin);
    const std::string_view first = line.text.substr(begin, end - begin);
    if (is_xxd_offset(first))
        return Form::xxd;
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
        return Form::plain;
    if (line.text.find('|') != std::string_view::npos || is_hexdump_line(line))
        return Form::hexdump;
    const std::size_t second_begin = line.skip_blanks(end);
    const std::size_t second_end = line.token_end(second_begin);
    const std::string_view second = line.text.substr(second_begin, second_end - second_begin);
    if (second.empty() || !looks_like_offset(first, second))
        return Form::plain;
    if (second.size() != 2)
        throw word_dump(line, second_begin, second);
    throw line.error(begin, quote(first) +
                                " may be an offset or data: offsets are read where xxd (digits and a colon) or "
                                "hexdump -C (eight digits and two spaces) print them, so copy the dump as one of "
                                "them prints it, or put spaces between the bytes of data");
}

// A line of a text without offsets that has them.
void check_no_offset(const Line &line, std::size_t form_line)
{
    const Form form = form_of(line);
    if (form == Form::plain)
        return;
    const std::size_t begin = line.skip_blanks(0);
    const char *what = form == Form::xxd ? " is an offset as xxd prints it" : " begins a line of hexdump -C";
    throw line.error(begin, quote(line.first_token()) + what + ", but line " + std::to_string(form_line) +
                                " has no offset column; every line must be in the form of the first");
}

// The offset that begins a line of xxd (digits and a colon) or hexdump -C
// (digits) is 0.
bool offset_is_zero(const Line &line, bool xxd)
{
    // Most lines tell at their first digit that is not 0.
    const std::string_view t = line.text;
    const std::size_t begin = line.skip_blanks(0);
    std::size_t end = begin;
    while (end < t.size() && t[end] == '0')
        ++end;
    const std::size_t zeros = end - begin;
    if (xxd && end < t.size() && t[end] == ':')
        ++end;
    else if (xxd)
        return false;
    return zeros > 0 && zeros <= 16 && (end == t.size() || is_blank(t[end]));
}

} // namespace

bool HexLineReader::begins_entry(std::string_view text, std::size_t number)
{
    const Line line{text, number};
    if (line.blank()) {
        after_blank_ = true;
        return false;
    }
    const bool after_blank = std::exchange(after_blank_, false);
    bool begins = state_ == State::before_entry;
    if (!begins) {
        if (layout_ == Layout::unknown || layout_ == Layout::plain)
            begins = after_blank && !rules_.one_entry;
        else
            begins = offset_is_zero(line, layout_ == Layout::xxd) &&
                     (state_ == State::skipping || goes_back_to_zero());
    }
    if (!begins)
        return false;
    const bool ends_entry = state_ == State::in_entry;
    state_ = State::before_entry;
    if (!ends_entry)
        return true;
    const std::size_t at = line.skip_blanks(0);
    if (const std::size_t mark = std::exchange(repeat_mark_, 0); mark != 0)
        throw line.error(at, "the '*' on line " + std::to_string(mark) +
                                 " is followed by offset 0, which begins another dump, and not by the offset where "
                                 "its run ends, so how often the line repeats is unknown");
    if (rules_.one_entry)
        throw line.error(at, "the text holds a second dump starting at line " + std::to_string(number) +
                                 "; a record's hex text is one dump, so give each dump as an entry of its own");
    return true;
}

// Offset 0 after bytes, or after a '*', cannot continue the entry; where
// its bytes reach the last offset, the next offset would wrap round to 0,
// which is refused, not read as a new dump.
bool HexLineReader::goes_back_to_zero() const
{
    return !past_last_ && (next_ != 0 || repeat_mark_ != 0);
}

void HexLineReader::begin_entry()
{
    state_ = State::in_entry;
    base_ = 0;
    next_ = 0;
    past_last_ = false;
    have_base_ = false;
    last_line_.clear();
    repeat_mark_ = 0;
}

void HexLineReader::read(std::string_view text, std::size_t number, HexLine &out)
{
    out.starts_entry = false;
    out.repeats = 0;
    out.repeat_mark = 0;
    out.bytes.clear();
    const Line line{text, number};
    if (state_ == State::skipping || line.blank())
        return;
    const Layout layout = layout_;
    const std::size_t form_line = form_line_;
    try {
        if (layout_ == Layout::unknown) {
            const Form form = form_of(line);
            layout_ = form == Form::plain ? Layout::plain : form == Form::xxd ? Layout::xxd : Layout::hexdump;
            form_line_ = number;
        } else if (layout_ == Layout::plain) {
            check_no_offset(line, form_line_);
        }
        if (state_ == State::before_entry) {
            begin_entry();
            out.starts_entry = true;
        }
        if (layout_ == Layout::plain)
            read_groups(line, 0, ColumnStart::none, out.bytes);
        else
            read_offset_line(text, number, out);
    } catch (const HexTextError &) {
        state_ = State::skipping;
        repeat_mark_ = 0;
        if (std::optional<HexTextError> fault = control_byte_fault(line)) {
            // As if the line had been refused before anything was read of it.
            layout_ = layout;
            form_line_ = form_line;
            throw *std::move(fault);
        }
        throw;
    }
}

void HexLineReader::refuse_long(std::string_view held, std::size_t number, std::size_t bound)
{
    if (state_ == State::skipping)
        return;
    state_ = State::skipping;
    repeat_mark_ = 0;
    const Line line{held, number};
    if (std::optional<HexTextError> fault = control_byte_fault(line))
        throw *std::move(fault);
    throw line.error(held.size(), "the line runs on past " + std::to_string(bound) +
                                      " bytes, far longer than a line of any dump, and is not read");
}

void HexLineReader::finish(std::size_t last)
{
    const std::size_t mark = std::exchange(repeat_mark_, 0);
    const bool in_entry = state_ == State::in_entry;
    state_ = State::before_entry;
    if (in_entry && mark != 0)
        throw HexTextError(last, 1,
                           "the '*' on line " + std::to_string(mark) +
                               " is not followed by an offset, so how often the line repeats is unknown");
}

void HexLineReader::skip_entry()
{
    if (state_ != State::in_entry)
        return;
    state_ = State::skipping;
    repeat_mark_ = 0;
}

bool HexLineReader::read_whole_xxd_line(const char *text, unsigned char *out)
{
    // The offset must be next_: an offset of 0 that begins another entry,
    // like every other line, is left to the general reading.
    if (layout_ != Layout::xxd || state_ != State::in_entry || repeat_mark_ != 0 || past_last_ || !have_base_)
        return false;
    std::uint64_t offset = 0;
    if (!four_bytes(eight_characters(text, text + 4), offset) || text[8] != ':' ||
        ((offset & 0xff) << 24 | (offset & 0xff00) << 8 | (offset >> 8 & 0xff00) | offset >> 24) != next_)
        return false;
    // " hhhh" eight times, then two spaces and the text column.
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    if (!whole_xxd_groups(text + 9, first, second))
        return false;
    if (text[49] != ' ' || text[50] != ' ' || column_of_eight(first) != eight_characters(text + 51, text + 55) ||
        column_of_eight(second) != eight_characters(text + 59, text + 63))
        return false;
    last_line_.resize(whole_xxd_line_bytes);
    store_eight(first, out);
    store_eight(second, out + 8);
    store_eight(first, last_line_.data());
    store_eight(second, last_line_.data() + 8);
    after_blank_ = false;
    next_ += whole_xxd_line_bytes;
    return true;
}

// The lines of xxd or hexdump -C: each offset must continue the bytes read
// so far, or close the run that a "*" stands for.
void HexLineReader::read_offset_line(std::string_view text, std::size_t number, HexLine &out)
{
    const Line line{text, number};
    const bool hexdump = layout_ == Layout::hexdump;
    const std::size_t begin = line.skip_blanks(0);
    const std::size_t end = line.token_end(begin);
    std::string_view offset_text = text.substr(begin, end - begin);
    if (offset_text == "*" && line.skip_blanks(end) == text.size()) {
        if (last_line_.empty())
            throw line.error(begin, "'*' repeats the line above it, but no line of bytes comes before it");
        repeat_mark_ = number;
        return;
    }
    if (!hexdump) {
        if (offset_text.size() < 2 || offset_text.back() != ':')
            throw line.error(begin, "an offset and a colon were expected, as on the first line");
        offset_text.remove_suffix(1);
    }
    const std::optional<std::uint64_t> offset_read = offset_value(offset_text);
    if (!offset_read)
        throw line.error(begin, "an offset in hex digits was expected, not " + quote(offset_text));
    const std::uint64_t offset = *offset_read;

    if (!have_base_) {
        base_ = offset;
        next_ = offset;
        have_base_ = true;
    }
    // Offsets do not wrap round to 0.
    if (past_last_)
        throw line.error(begin, "offset " + hex_number(offset) + " follows a byte at offset " +
                                    hex_number(last_offset) + ", the last that an offset can give");
    if (repeat_mark_ != 0) {
        const std::uint64_t repeat = last_line_.size();
        if (offset < next_ || (offset - next_) % repeat != 0)
            throw line.error(begin, "offset " + hex_number(offset) + " does not end a run of the " +
                                        std::to_string(repeat) + " bytes that the '*' on line " +
                                        std::to_string(repeat_mark_) + " repeats");
        const std::uint64_t run = offset - next_;
        const std::uint64_t held = next_ - base_;
        const std::uint64_t bound = rules_.repeat_bound;
        if (bound != 0 && (held > bound || run > bound - held))
            throw line.error(begin, "the '*' on line " + std::to_string(repeat_mark_) + " stands for " +
                                        hex_number(run) + " bytes, more than the " + hex_number(bound) +
                                        " that the viewer reads");
        out.repeats = run;
        out.repeat_mark = std::exchange(repeat_mark_, 0);
        out.pattern = last_line_;
        next_ = offset;
    } else if (offset != next_) {
        throw line.error(begin, "offset " + hex_number(offset) + " where the bytes above end at " + hex_number(next_));
    }

    // The bytes of a line end and its text column begins at the bar in
    // hexdump -C, at the two spaces after the groups in xxd.
    std::vector<unsigned char> &bytes = out.bytes;
    const std::size_t text_start =
        read_groups(line, end, hexdump ? ColumnStart::bar : ColumnStart::two_spaces, bytes, hexdump);
    if (!bytes.empty() && bytes.size() - 1 > last_offset - offset)
        throw line.error(begin, "the bytes of the line run past offset " + hex_number(last_offset) +
                                    ", the last that an offset of sixteen hex digits gives");

    // A text column, where the line has one, must show the bytes read: that
    // catches a dump of swapped words (xxd -e) and a column read as bytes.
    // Blanks at the end of a line may have been lost in the copy.
    std::string_view given = without_trailing_blanks(text.substr(text_start));
    if (hexdump && !given.empty()) {
        given.remove_prefix(1); // the opening bar
        if (!given.empty() && given.back() == '|')
            given.remove_suffix(1);
    }
    if (!given.empty()) {
        // xxd pads the column of a short last line with blanks before it.
        const std::size_t size = shown_size(bytes);
        const bool matches =
            hexdump ? shows(without_trailing_blanks(given), bytes, size)
                    : given.size() >= size && shows(given.substr(given.size() - size), bytes, size) &&
                          without_trailing_blanks(given.substr(0, given.size() - size)).empty();
        if (!matches) {
            const std::string expected = text_column(bytes.data(), bytes.size());
            throw line.error(hexdump ? text_start : text_start + 2,
                             "the text column does not show the bytes before it (" +
                                 std::string(without_trailing_blanks(expected)) +
                                 "); a dump of swapped words, such as xxd -e prints, reads wrong");
        }
    }

    if (bytes.empty())
        return;
    last_line_ = bytes;
    const std::uint64_t last_byte = offset + (bytes.size() - 1);
    past_last_ = last_byte == last_offset;
    next_ = last_byte + (past_last_ ? 0 : 1);
}

} // namespace exlog::codec
