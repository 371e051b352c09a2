// UTF-8 as the host programs read it from files and command lines: where
// its characters begin and end, whether a text is UTF-8 at all, and the
// byte-order mark that some editors put before it. Host code only.
#pragma once

#include <cstddef>
#include <string_view>

namespace exlog::codec {

// The length of the UTF-8 character that starts at text[at], 1 to 4 bytes,
// or 0 where the bytes there are not one (a continuation byte, a lead byte
// without its continuation bytes, 0xC0, 0xC1 or 0xF5 to 0xFF). ASCII is one
// byte a character.
std::size_t utf8_length(std::string_view text, std::size_t at);

// Whether every byte of the text belongs to a UTF-8 character.
bool is_utf8(std::string_view text);

// The text without the UTF-8 byte-order mark (EF BB BF) that may begin it.
std::string_view without_byte_order_mark(std::string_view text);

} // namespace exlog::codec
