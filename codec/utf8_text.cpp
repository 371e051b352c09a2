/*
 * Finds the length of a UTF-8 character from its lead byte and the continuation bytes after it,
 * and checks a whole text by stepping from one character to the next.
 */
#include "utf8_text.h"

namespace exlog::codec {

namespace {

bool is_continuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

} // namespace

// The caller must pass at below text.size(), since the lead byte is read unchecked.
std::size_t utf8_length(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80)
        return 1;
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    // Tested before the loop, so a character cut off by the end of the text is refused without
    // reading past it.
    if (length == 0 || at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i)
        if (!is_continuation(static_cast<unsigned char>(text[at + i])))
            return 0;
    return length;
}

bool is_utf8(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = utf8_length(text, at);
        // A step of zero would keep the loop from ending.
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

std::string_view without_byte_order_mark(std::string_view text)
{
    return text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text;
}

} // namespace exlog::codec
