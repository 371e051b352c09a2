/*
 * Turns text that may hold arbitrary bytes into short excerpts for messages, and counts columns in
 * characters. Both quote and shown_cut rely on first_characters, which stops after
 * quoted_characters characters and tells them whether it reached the end; only a cut excerpt gets
 * the dots and the full length. column_of shares just the continuation-byte test with them.
 */
#include "quoted_text.h"

#include <cstdio>

namespace exlog::codec {

namespace {

bool is_continuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// The length of the UTF-8 character that starts at text[at], or 0 where
// the bytes there are not one.
std::size_t utf8_length(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    // Refuses a sequence that the end of the text cuts off, before the loop could read past it.
    if (length == 0 || at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i)
        if (!is_continuation(static_cast<unsigned char>(text[at + i])))
            return 0;
    return length;
}

// The first quoted_characters characters of a text, each shown as it is
// or escaped; `whole` says whether that is all of it.
struct Shown {
    std::string text;
    bool whole = true;
};

Shown first_characters(std::string_view text)
{
    std::string shown;
    std::size_t characters = 0;
    std::size_t at = 0;
    while (at < text.size() && characters < quoted_characters) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x20 && byte < 0x7F) {
            shown += text[at++];
        } else if (const std::size_t length = byte >= 0x80 ? utf8_length(text, at) : 0; length != 0) {
            shown.append(text.substr(at, length));
            at += length;
        } else {
            // Consumes a single byte, so a good character right behind a bad byte is still found:
            // C3 41 comes out as \xC3 and then A, two characters towards the limit.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", unsigned{byte});
            shown += escaped;
            ++at;
        }
        ++characters;
    }
    // Compares bytes, not the count, so a text of exactly quoted_characters characters is still
    // whole.
    return Shown{shown, at == text.size()};
}

std::string length_of(std::string_view text, const char *unit)
{
    return " (" + std::to_string(text.size()) + " " + unit + ")";
}

} // namespace

std::string quote(std::string_view text)
{
    const Shown shown = first_characters(text);
    return shown.whole ? "'" + shown.text + "'" : "'" + shown.text + "...'" + length_of(text, "bytes");
}

std::string shown_cut(std::string_view text, const char *unit)
{
    const Shown shown = first_characters(text);
    return shown.whole ? shown.text : shown.text + "..." + length_of(text, unit);
}

std::size_t column_of(std::string_view line_start_to_byte)
{
    std::size_t column = 1;
    // Counts the bytes that don't continue a character: C3 A9 adds one, and an empty prefix gives
    // 1.
    for (char c : line_start_to_byte)
        if (!is_continuation(static_cast<unsigned char>(c)))
            ++column;
    return column;
}

} // namespace exlog::codec
