// A line of a console capture as the terminal showed it: a session log
// keeps what the device sent, escape codes, returns and backspaces among the
// text, and the reader wants what stood on the screen.
//
// Rendering takes one line (its line end already cut off) and puts its
// characters into cells from the line's start, a UTF-8 character a cell:
//   - ECMA-48 control sequences take no room: CSI (ESC [, or U+009B written
//     in UTF-8) with its parameters, intermediates and final byte, among
//     them the bracketed-paste markers ESC[200~ and ESC[201~ and the
//     colours ESC[...m; the strings OSC (ESC ], U+009D), DCS (ESC P),
//     SOS (ESC X), PM (ESC ^) and APC (ESC _), up to BEL (OSC only), the
//     string terminator (ESC and backslash) or U+009C; ESC with intermediates and a final byte (charset
//     designations such as ESC ( B); any other ESC and one byte (ESC 7,
//     ESC =, ...).
//   - A carriage return goes back to the line's start; what follows
//     overwrites, a character a cell.
//   - A backspace steps back one character (not one byte), never before the
//     line's start.
//   - Erase in line: ESC[K and ESC[0K erase from the cursor to the end,
//     ESC[1K from the start through the cursor, ESC[2K the whole line; the
//     erased cells before the end become blanks, as on the screen.
//   - The cursor moves: ESC[nC forward n cells (past the text, blanks come
//     in), ESC[nD back n cells, ESC[nG to cell n; other sequences (up,
//     down, colours, modes) take no room and move nothing.
//   - A tab stays a tab (the reader sees it as padding); the other C0
//     controls and DEL take no room.
// A line that holds none of ESC, U+009B/U+009D, CR, BS or another control
// than tab is its own rendering; needs_rendering tells it at a byte's cost.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace exlog::codec {

// Whether the line holds a byte that rendering acts on.
bool needs_rendering(std::string_view line);

// What one pass over a line tells: whether rendering acts on one of its
// bytes (needs_rendering), and whether it may hold a '#' or a '>', as every
// prompt does (capture/prompt.h): false only where it holds neither (the
// pass stops at a byte that rendering acts on, and says "may" there).
struct LineBytes {
    bool needs_rendering = false;
    bool prompt_mark = false;
};
LineBytes line_bytes(std::string_view line);

// The line as the terminal showed it, into `out` (replaced). It holds at
// most `limit` bytes: the cells written past them are counted, not held.
// Gives the rendered line's length in bytes, those counted included.
std::size_t render_terminal_line(std::string_view line, std::string &out, std::size_t limit);

// Whether the (rendered) line is a pager's prompt left on a line of its
// own, blanks around it allowed: --More-- and its forms (one or more
// dashes, "More" in any case, blanks inside, an optional < before and > after,
// then optionally "(42%)" or "42%"), "(END)", and less's "lines 1-24",
// "lines 1-24/120", each optionally followed by "(END)" or "42%".
bool is_pager_prompt(std::string_view line);

} // namespace exlog::codec
