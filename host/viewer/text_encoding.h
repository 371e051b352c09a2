// Text that is not UTF-8, read as UTF-8: UTF-16 in either byte order, and
// Windows-1252, transcoded a chunk at a time in memory that does not grow
// with the input. UTF-8 itself is never copied.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace exlog::view {

enum class TextEncoding { utf8, utf16le, utf16be, windows1252 };

// A stateful decoder into UTF-8: bytes in, UTF-8 appended, a character cut
// by a chunk's end completed by the next.
class TextDecoder {
public:
    virtual ~TextDecoder() = default;
    virtual void decode(std::string_view bytes, std::string &out) = 0;
    // The end of the input: what a cut character left is one U+FFFD.
    virtual void finish(std::string &out) = 0;
};

// UTF-16: a byte-order mark at the start is dropped; a surrogate pair is
// one character; a surrogate without its pair and an odd final byte are
// each one U+FFFD. Windows-1252 by its code page; its five bytes that stand
// for no character (81, 8D, 8F, 90, 9D) are each one U+FFFD.
std::unique_ptr<TextDecoder> text_decoder(TextEncoding encoding);

// The decoded text, whole.
std::string decoded(TextEncoding encoding, std::string_view bytes);

} // namespace exlog::view
