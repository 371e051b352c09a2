/*
 * Checks, measures and repairs UTF-8 by skipping runs of ASCII with past_ascii() and letting
 * utf8_sequence() judge what stops them.
 */
#include "text/utf8_text.h"

namespace exlog::codec {

std::size_t utf8_length(std::string_view text, std::size_t at)
{
    // `at` must lie before the end of the text, because utf8_sequence() reads its first byte
    // unconditionally.
    const char *end = text.data() + text.size();
    const Utf8Sequence sequence = utf8_sequence(text.data() + at, end);
    return sequence.whole ? sequence.length : 0;
}

bool is_utf8(std::string_view text)
{
    const char *end = text.data() + text.size();
    for (const char *at = past_ascii(text.data(), end); at != end; at = past_ascii(at, end)) {
        const Utf8Sequence sequence = utf8_sequence(at, end);
        if (!sequence.whole)
            return false;
        at += sequence.length;
    }
    return true;
}

void append_replacing_ill_formed(std::string &out, std::string_view text)
{
    const char *end = text.data() + text.size();
    const char *plain = text.data(); // the start of the bytes not yet copied
    for (const char *at = past_ascii(plain, end); at != end; at = past_ascii(at, end)) {
        const Utf8Sequence sequence = utf8_sequence(at, end);
        if (!sequence.whole) {
            out.append(plain, at);
            out += "\xEF\xBF\xBD";
            // The ill-formed bytes are left out of the next copy. For "a\xFF" followed by "b", "a"
            // and U+FFFD are appended here and "b" after the loop.
            plain = at + sequence.length;
        }
        at += sequence.length;
    }
    out.append(plain, end);
}

std::string_view without_byte_order_mark(std::string_view text)
{
    return text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text;
}

} // namespace exlog::codec
