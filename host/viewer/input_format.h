// How the viewer tells the form of an input from its content, where
// --input does not name it: from its first chunk, read ahead before
// anything of it is shown.
#pragma once

#include <cstddef>
#include <string_view>

#include "viewer/text_encoding.h"
#include "viewer/view_options.h"

namespace exlog::view {

// At most one byte in this many of a text is a control byte other than a
// blank, a line break, ESC or backspace: a terminal's session log holds
// escape codes and backspaces on every line (ESC[K at each line's end, a
// pager's prompt erased), which are text; a record holds NULs and many
// other small codes.
inline constexpr std::size_t control_byte_share = 16;

// The form of a file's content. Text is UTF-8 with no NUL byte, in which at
// most one byte in control_byte_share is another control byte than tab,
// line feed, vertical tab, form feed, carriage return, ESC or backspace; a
// UTF-8 byte-order mark before it is skipped (UTF-16 and Windows-1252 are
// decoded before, see encoding_of). Text in which some line, as a terminal
// shows it (capture/terminal_line.h), is one that the
// plug-in prints for a record (codec::is_capture_line: a "*** Log# N ***"
// banner, an "Exception Log Record :" header, or a line of its labels) is a
// console capture, even where a prompt before it starts with [; JSON has no
// such line. Other text whose first character other than a blank or line
// break is { or [ is JSON, the rest is hex text (whose reader names any
// byte that does not belong in it); anything else is binary. A record holds
// zeros and small codes, so it is binary even where its first byte is { or
// [.
//
// `content` is the whole input, or with `whole` false its first chunk: a
// UTF-8 character that the chunk's end cuts short is taken for whole.
InputFormat format_of(std::string_view content, bool whole = true);

// The encoding that an input's text is read in, told from its first chunk
// (`whole`: all of it) before its form is, where the input may be text
// (neither --type nor --input binary or hex):
//   - UTF-16 little or big endian: a byte-order mark (FF FE, FE FF), or
//     without one, at least half of its 16-bit units in that order ASCII
//     (a zero byte beside one that is not) and none of them zero; and the
//     text it decodes to has no NUL and controls as text may (a record
//     holds zero units, so it stays binary);
//   - Windows-1252: bytes that are not UTF-8 in what would be a console
//     capture otherwise (no NUL, controls as text may, a line of a
//     record); standard error says so once for the input. A binary
//     record, a dump or JSON with such bytes are read as before;
//   - else UTF-8, read as it is, without a copy.
// Bytes past the first chunk are read in the encoding it told.
TextEncoding encoding_of(std::string_view head, bool whole);

// Whether an input holds nothing: no byte, or only blanks and line breaks,
// after a byte-order mark. `head` is its first chunk, `whole` whether that
// is all of it.
bool is_empty_input(std::string_view head, bool whole);

// Whether text that format_of took for hex text reads as a hex dump: its
// first line that is not blank is a line of one of the forms that the hex
// reader takes. Other text holds no record in any form the viewer reads.
bool looks_like_hex(std::string_view head);

} // namespace exlog::view
