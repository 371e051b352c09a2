// A bounded writer into a caller's character buffer: the buffer always holds
// a terminated text, and nothing is written past its last byte; what does
// not fit is cut.
#pragma once

#include <cstddef>

namespace exlog {

class TextSink {
public:
    TextSink(char *buf, std::size_t capacity) : buf_(buf), capacity_(capacity) { buf_[0] = '\0'; }

    void append(const char *text)
    {
        while (*text != '\0' && length_ + 1 < capacity_)
            buf_[length_++] = *text++;
        buf_[length_] = '\0';
    }

    // In decimal, as "%d" writes a non-negative number.
    void append_number(std::size_t value)
    {
        char digits[24]; // 20 digits of 64 bits and the terminator
        char *first = digits + sizeof digits;
        *--first = '\0';
        do {
            *--first = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        append(first);
    }

    std::size_t length() const { return length_; }

private:
    char *buf_;
    std::size_t capacity_;
    std::size_t length_ = 0;
};

} // namespace exlog
