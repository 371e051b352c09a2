#include "capture/terminal_line.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>

#include "text/byte_words.h"

namespace exlog::codec {

namespace {

constexpr char esc = '\x1B';

// The bytes that rendering acts on: the C0 controls but tab, DEL, and 0xC2,
// the lead byte of U+009B and U+009D in UTF-8.
constexpr std::array<bool, 256> acted_on = [] {
    std::array<bool, 256> of{};
    for (unsigned c = 0; c < 0x20; ++c)
        of[c] = c != '\t';
    of[0x7F] = true;
    of[0xC2] = true;
    return of;
}();

bool is_continuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The most that one sequence moves the cursor: more than any line holds.
constexpr unsigned long most_cells = 1UL << 20;

class Screen {
public:
    Screen(std::string &out, std::size_t limit) : out_(out), limit_(limit) { out_.clear(); }

    std::size_t length() const { return out_.size() + dropped_; }

    // Plain bytes: characters each into a cell.
    void put(std::string_view text)
    {
        if (cursor_ == out_.size() && dropped_ == 0) {
            const std::size_t fits = std::min(text.size(), limit_ - std::min(limit_, out_.size()));
            out_.append(text.substr(0, fits));
            cursor_ = out_.size();
            dropped_ += text.size() - fits;
            return;
        }
        for (std::size_t at = 0; at < text.size();) {
            std::size_t n = 1;
            while (at + n < text.size() && is_continuation(text[at + n]))
                ++n;
            put_character(text.substr(at, n));
            at += n;
        }
    }

    void back(unsigned long cells)
    {
        for (; cells > 0 && cursor_ > 0; --cells) {
            --cursor_;
            while (cursor_ > 0 && is_continuation(out_[cursor_]))
                --cursor_;
        }
    }

    void forward(unsigned long cells)
    {
        for (; cells > 0; --cells) {
            if (cursor_ < out_.size())
                cursor_ += character_length(cursor_);
            else
                put_character(" ");
        }
    }

    void to_start() { cursor_ = 0; }

    void erase(unsigned long mode)
    {
        if (mode == 0) {
            out_.resize(cursor_);
            dropped_ = 0;
        } else if (mode == 1 || mode == 2) {
            const std::size_t end = mode == 2 ? out_.size() : std::min(out_.size(), cursor_ + character_length(cursor_));
            const std::size_t cells = cells_in(0, end);
            const std::size_t before_cursor = cells_in(0, cursor_);
            out_.replace(0, end, cells, ' ');
            cursor_ = before_cursor;
            if (mode == 2)
                dropped_ = 0;
        }
    }

private:
    std::size_t character_length(std::size_t at) const
    {
        if (at >= out_.size())
            return 0;
        std::size_t n = 1;
        while (at + n < out_.size() && is_continuation(out_[at + n]))
            ++n;
        return n;
    }

    std::size_t cells_in(std::size_t from, std::size_t to) const
    {
        return static_cast<std::size_t>(
            std::count_if(out_.begin() + static_cast<std::ptrdiff_t>(from), out_.begin() + static_cast<std::ptrdiff_t>(to),
                          [](char c) { return !is_continuation(c); }));
    }

    void put_character(std::string_view character)
    {
        if (cursor_ >= out_.size()) {
            if (out_.size() + character.size() > limit_ || dropped_ > 0) {
                dropped_ += character.size();
                return;
            }
            out_.append(character);
            cursor_ = out_.size();
            return;
        }
        const std::size_t old = character_length(cursor_);
        if (old != character.size() && out_.size() - old + character.size() > limit_)
            return;
        out_.replace(cursor_, old, character);
        cursor_ += character.size();
    }

    std::string &out_;
    std::size_t limit_;
    std::size_t cursor_ = 0;   // a byte of out_ where a character starts, or its end
    std::size_t dropped_ = 0;  // bytes written past the limit
};

// The first parameter of a control sequence, or `otherwise` where it has none.
unsigned long first_parameter(std::string_view parameters, unsigned long otherwise)
{
    unsigned long value = 0;
    bool digits = false;
    for (const char c : parameters) {
        if (c < '0' || c > '9')
            break;
        value = std::min(most_cells, value * 10 + static_cast<unsigned long>(c - '0'));
        digits = true;
    }
    return digits ? value : otherwise;
}

void control_sequence(Screen &screen, std::string_view parameters, char final)
{
    switch (final) {
    case 'C':
        screen.forward(std::max(1UL, first_parameter(parameters, 1)));
        break;
    case 'D':
        screen.back(std::max(1UL, first_parameter(parameters, 1)));
        break;
    case 'G':
        screen.to_start();
        screen.forward(std::max(1UL, first_parameter(parameters, 1)) - 1);
        break;
    case 'K':
        if (parameters.empty() || (parameters[0] >= '0' && parameters[0] <= '9'))
            screen.erase(first_parameter(parameters, 0));
        break;
    default:
        break;
    }
}

// Past a control sequence's parameters, intermediates and final byte, from
// just after its introducer; acts on it. A byte that belongs in none ends
// it there, unread.
std::size_t past_control_sequence(Screen &screen, std::string_view line, std::size_t at)
{
    const std::size_t start = at;
    while (at < line.size() && line[at] >= 0x30 && line[at] <= 0x3F)
        ++at;
    const std::size_t parameters_end = at;
    while (at < line.size() && line[at] >= 0x20 && line[at] <= 0x2F)
        ++at;
    if (at < line.size() && line[at] >= 0x40 && line[at] <= 0x7E) {
        if (parameters_end == at)
            control_sequence(screen, line.substr(start, parameters_end - start), line[at]);
        return at + 1;
    }
    return at;
}

// Past a control string from just after its introducer: up to BEL where
// `bell_ends` (OSC), ESC \ or U+009C, or the line's end.
std::size_t past_control_string(std::string_view line, std::size_t at, bool bell_ends)
{
    for (; at < line.size(); ++at) {
        if (line[at] == '\a' && bell_ends)
            return at + 1;
        if (line[at] == esc && at + 1 < line.size() && line[at + 1] == '\\')
            return at + 2;
        if (line[at] == '\xC2' && at + 1 < line.size() && line[at + 1] == '\x9C')
            return at + 2;
    }
    return at;
}

std::size_t past_escape(Screen &screen, std::string_view line, std::size_t at)
{
    if (at == line.size())
        return at;
    const char c = line[at];
    if (c == '[')
        return past_control_sequence(screen, line, at + 1);
    if (c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_')
        return past_control_string(line, at + 1, c == ']');
    if (c >= 0x20 && c <= 0x2F) {
        do
            ++at;
        while (at < line.size() && line[at] >= 0x20 && line[at] <= 0x2F);
        return at < line.size() && line[at] >= 0x30 && line[at] <= 0x7E ? at + 1 : at;
    }
    if (c >= 0x30 && c <= 0x7E)
        return at + 1;
    return at; // ESC before a control: ESC alone
}

std::string_view trimmed(std::string_view text)
{
    // Plain scans: find_first_not_of would look each byte up among the two.
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t first = 0;
    while (first < text.size() && blank(text[first]))
        ++first;
    std::size_t end = text.size();
    while (end > first && blank(text[end - 1]))
        --end;
    return text.substr(first, end - first);
}

bool take(std::string_view &text, std::string_view word)
{
    if (!text.starts_with(word))
        return false;
    text.remove_prefix(word.size());
    return true;
}

bool take_digits(std::string_view &text)
{
    std::size_t n = 0;
    while (n < text.size() && std::isdigit(static_cast<unsigned char>(text[n])) != 0)
        ++n;
    text.remove_prefix(n);
    return n > 0;
}

void take_blanks(std::string_view &text)
{
    while (!text.empty() && (text[0] == ' ' || text[0] == '\t'))
        text.remove_prefix(1);
}

bool take_dashes(std::string_view &text)
{
    std::size_t n = 0;
    while (n < text.size() && text[n] == '-')
        ++n;
    text.remove_prefix(n);
    return n > 0;
}

// "42%" or "(42%)", or nothing.
bool is_percent(std::string_view text)
{
    const bool parenthesised = take(text, "(");
    if (!take_digits(text) || !take(text, "%"))
        return false;
    return (!parenthesised || take(text, ")")) && text.empty();
}

bool is_more_prompt(std::string_view text)
{
    take(text, "<");
    if (!take_dashes(text))
        return false;
    take_blanks(text);
    if (text.size() < 4)
        return false;
    for (std::size_t i = 0; i < 4; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != "more"[i])
            return false;
    text.remove_prefix(4);
    take_blanks(text);
    if (!take_dashes(text))
        return false;
    take(text, ">");
    take_blanks(text);
    return text.empty() || is_percent(text);
}

bool is_lines_prompt(std::string_view text)
{
    if (!take(text, "lines ") || !take_digits(text) || !take(text, "-") || !take_digits(text))
        return false;
    if (take(text, "/") && !take_digits(text))
        return false;
    take_blanks(text);
    return text.empty() || text == "(END)" || is_percent(text);
}

} // namespace

bool needs_rendering(std::string_view line)
{
    return line_bytes(line).needs_rendering;
}

LineBytes line_bytes(std::string_view line)
{
    // Eight bytes at a time past those that are never acted on and are no
    // prompt's mark; a word with one of them, or with a tab or another byte
    // below 0x20, is looked at byte by byte.
    namespace w = words;
    LineBytes found;
    const auto look = [&line, &found](std::size_t from, std::size_t to) {
        for (std::size_t at = from; at < to; ++at) {
            const char c = line[at];
            if (acted_on[static_cast<unsigned char>(c)]) {
                found = LineBytes{true, true};
                return true;
            }
            if (c == '#' || c == '>')
                found.prompt_mark = true;
        }
        return false;
    };
    const auto look_at_word = [&line, &look](std::size_t at) {
        const std::uint64_t word = w::word_at(line, at);
        // DEL, 0xC2 and every byte above: a line of UTF-8 text is looked at
        // byte by byte, one of ASCII told by the word.
        return (w::any_below(word, 0x20) || w::any_high(word | (word + w::ones)) || w::any_equal(word, '#') ||
                w::any_equal(word, '>')) &&
               look(at, at + 8);
    };
    if (line.size() < 8) {
        look(0, line.size());
        return found;
    }
    std::size_t at = 0;
    for (; at + 8 <= line.size(); at += 8)
        if (look_at_word(at))
            return found;
    // The bytes left, in the eight that end the line (those before them
    // were looked at already: none is acted on, and a mark among them is
    // marked again).
    if (at != line.size())
        look_at_word(line.size() - 8);
    return found;
}

std::size_t render_terminal_line(std::string_view line, std::string &out, std::size_t limit)
{
    Screen screen(out, limit);
    for (std::size_t at = 0; at < line.size();) {
        std::size_t plain = at;
        while (plain < line.size() && !acted_on[static_cast<unsigned char>(line[plain])])
            ++plain;
        screen.put(line.substr(at, plain - at));
        if (plain == line.size())
            break;
        at = plain + 1;
        switch (const char c = line[plain]) {
        case esc:
            at = past_escape(screen, line, at);
            break;
        case '\r':
            screen.to_start();
            break;
        case '\b':
            screen.back(1);
            break;
        case '\xC2':
            if (at < line.size() && line[at] == '\x9B')
                at = past_control_sequence(screen, line, at + 1);
            else if (at < line.size() && line[at] == '\x9D')
                at = past_control_string(line, at + 1, true);
            else if (at < line.size() && is_continuation(line[at])) {
                screen.put(line.substr(plain, 2));
                ++at;
            } else
                screen.put(std::string_view(&c, 1));
            break;
        default:
            break; // another control: no room
        }
    }
    return screen.length();
}

bool is_pager_prompt(std::string_view line)
{
    const std::string_view text = trimmed(line);
    // "(END)", "--More--" or "<--- More --->", "lines 1-24": most lines
    // are told by their first byte.
    if (text.empty() || (text[0] != '(' && text[0] != '-' && text[0] != '<' && text[0] != 'l'))
        return false;
    return text == "(END)" || is_more_prompt(text) || is_lines_prompt(text);
}

} // namespace exlog::codec
