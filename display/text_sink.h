// A bounded writer into a caller's character buffer: the buffer always holds
// a terminated text, and nothing is written past its last byte.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>

namespace exlog {

class TextSink {
public:
    TextSink(char *buf, std::size_t capacity) : buf_(buf), capacity_(capacity) { buf_[0] = '\0'; }

    __attribute__((format(printf, 2, 3))) void format(const char *fmt, ...)
    {
        const std::size_t room = capacity_ - length_;
        if (room <= 1)
            return;
        va_list args;
        va_start(args, fmt);
        const int count = std::vsnprintf(buf_ + length_, room, fmt, args);
        va_end(args);
        if (count < 0)
            buf_[length_] = '\0';
        else
            length_ += static_cast<std::size_t>(count) < room ? static_cast<std::size_t>(count) : room - 1;
    }

    std::size_t length() const { return length_; }

private:
    char *buf_;
    std::size_t capacity_;
    std::size_t length_ = 0;
};

} // namespace exlog
