// Text from an input or a command line, as a message quotes it: short
// enough for one line of standard error, and with no byte that a terminal
// would act on. Host code only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace exlog::codec {

// The most characters of a text that a message quotes before it cuts it.
inline constexpr std::size_t quoted_characters = 40;

// 'text' in single quotes. A control byte (C0, DEL, or a C1 control, whose two
// bytes each show) or a byte that is not part of
// UTF-8 shows as \xHH. A text of more than quoted_characters characters is
// cut after that many and its length follows: 'abc...' (1000000 bytes).
std::string quote(std::string_view text);
// The same, of a text of `size` bytes of which `start` is the first: at
// least as many as the characters shown take.
std::string quote(std::string_view start, std::size_t size);

// The same, without the quotes, for a number that a message shows as it
// was written: 12345678901234567890123456789012345678901... (100000 digits
// and signs).
std::string shown_cut(std::string_view text, const char *unit = "bytes");

// Characters from a line's start to a byte of it: the column that an
// editor shows, counted from 1. A byte that does not begin a UTF-8
// character (a continuation byte) does not start a new column.
std::size_t column_of(std::string_view line_start_to_byte);

} // namespace exlog::codec
