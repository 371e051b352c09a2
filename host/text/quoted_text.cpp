/*
 * Turns raw bytes into short text for messages. quote and shown_cut both go through
 * first_characters, which copies printable characters, escapes the rest and reports whether it
 * reached the end of its input; that answer decides whether dots and a length follow. column_of
 * stands apart and only counts characters.
 */
#include "text/quoted_text.h"

#include <cstdio>

#include "text/utf8_text.h"

namespace exlog::codec {

namespace {

bool is_continuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// U+0080 to U+009F, written in UTF-8 as C2 80 to C2 9F.
bool is_c1_control(std::string_view character)
{
    return character.size() == 2 && static_cast<unsigned char>(character[0]) == 0xC2 &&
           static_cast<unsigned char>(character[1]) < 0xA0;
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
    // The limit counts characters of the input, not of the output: a C1 control is one of the
    // forty, though its escapes take eight.
    while (at < text.size() && characters < quoted_characters) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x20 && byte < 0x7F) {
            shown += text[at++];
        } else if (const std::size_t length = byte >= 0x80 ? utf8_length(text, at) : 0;
                   length != 0 && !is_c1_control(text.substr(at, length))) {
            shown.append(text.substr(at, length));
            at += length;
        } else if (length != 0) { // a C1 control: a terminal acts on it (U+009B starts a sequence)
            for (const char c : text.substr(at, length)) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\x%02X", unsigned{static_cast<unsigned char>(c)});
                shown += escaped;
            }
            at += length;
        } else {
            // Only this byte is passed over, so a character that begins right after it is still
            // recognised.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", unsigned{byte});
            shown += escaped;
            ++at;
        }
        ++characters;
    }
    return Shown{shown, at == text.size()};
}

std::string length_of(std::size_t size, const char *unit)
{
    return " (" + std::to_string(size) + " " + unit + ")";
}

} // namespace

std::string quote(std::string_view text)
{
    return quote(text, text.size());
}

std::string quote(std::string_view start, std::size_t size)
{
    const Shown shown = first_characters(start);
    // `whole` speaks of `start` alone, so the sizes are compared too: ten plain bytes of a text of
    // 500 end in ...' (500 bytes).
    return shown.whole && start.size() == size ? "'" + shown.text + "'"
                                               : "'" + shown.text + "...'" + length_of(size, "bytes");
}

std::string shown_cut(std::string_view text, const char *unit)
{
    const Shown shown = first_characters(text);
    return shown.whole ? shown.text : shown.text + "..." + length_of(text.size(), unit);
}

std::size_t column_of(std::string_view line_start_to_byte)
{
    std::size_t column = 1;
    // For the bytes 61 C3 A9, the first two each add one and A9 adds nothing: column 3.
    for (char c : line_start_to_byte)
        if (!is_continuation(static_cast<unsigned char>(c)))
            ++column;
    return column;
}

} // namespace exlog::codec
