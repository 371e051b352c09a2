// Bounded copies of texts that come from records and platform services.
#pragma once

#include <cstddef>
#include <cstring>

namespace exlog {

// A platform text to print: a null one prints as the empty text.
constexpr const char *text_or_empty(const char *text)
{
    return text != nullptr ? text : "";
}

// Copies src up to its first NUL, at most max_chars characters and at most
// capacity - 1, and terminates the copy. src is never read beyond max_chars
// bytes, so it may be a field without a NUL; a null src copies as empty.
// Returns the length of the copy.
inline std::size_t copy_text(char *dst, std::size_t capacity, const char *src, std::size_t max_chars)
{
    const std::size_t limit = max_chars < capacity ? max_chars : capacity - 1;
    std::size_t n = 0;
    if (src != nullptr) {
        // memchr stops at the first NUL, so no byte beyond it is read.
        const void *nul = std::memchr(src, '\0', limit);
        n = nul != nullptr ? static_cast<std::size_t>(static_cast<const char *>(nul) - src) : limit;
        std::memcpy(dst, src, n);
    }
    dst[n] = '\0';
    return n;
}

// Removes one newline that ends the text of the given length.
inline void drop_final_newline(char *text, std::size_t length)
{
    if (length > 0 && text[length - 1] == '\n')
        text[length - 1] = '\0';
}

} // namespace exlog
