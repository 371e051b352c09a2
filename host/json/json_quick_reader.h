// A quick reading of one JSON object held in memory, for the text that
// entries take almost always: ASCII or well-formed UTF-8, integers that fit
// 64 bits, and, where asked, all on one line.
// It gives the same events as the JSON library's SAX parser, each after a
// call of begins_at() with where its value or member name begins. Whatever
// it does not take on (a fraction, an exponent, a line feed where the
// object must end on its line, a fault of any kind) ends the reading as
// not_quick; text that ends before the object does, with nothing wrong in
// the bytes held, ends it as ran_out. Either way the caller reads that text
// the slow way, which says what is wrong where something is.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "json/plain_run.h"
#include "text/utf8_text.h"

namespace exlog::codec {

class QuickJsonReader {
public:
    enum class Verdict : std::uint8_t {
        read,      // the object, taken() bytes of the text
        not_quick, // text that this reader leaves to the slow one
        ran_out,   // the text ended inside the object: more may complete it
    };

    // A bound on the reader's own recursion: deeper nesting is left to the
    // slow reader, which has the rule for it (its handler stops sooner).
    static constexpr std::size_t quick_max_depth = 16;

    QuickJsonReader(std::string_view text, bool within_line)
        : begin_(text.data()), at_(text.data()), end_(text.data() + text.size()), line_(text.data()),
          within_line_(within_line)
    {
    }

    // Handler: begins_at(lines, columns) with where the next value or name
    // begins, in lines after the first and in characters after the start of
    // its line (of the text's start, on the first); then null(), boolean(b),
    // number_integer(std::int64_t), number_unsigned(std::uint64_t),
    // string(std::string &), key(std::string &), start_object(std::size_t),
    // end_object(), start_array(std::size_t), end_array(), each true to go on.
    template <class Handler> Verdict read(Handler &handler)
    {
        if (at_ == end_)
            return Verdict::ran_out;
        if (*at_ != '{')
            return Verdict::not_quick;
        return verdict_ = value(handler, 0) ? Verdict::read : verdict_;
    }

    // The bytes of the object that read() took, the line feeds among them,
    // and the characters after the last of those (or of the text's start).
    std::size_t taken() const { return static_cast<std::size_t>(at_ - begin_); }
    std::size_t taken_lines() const { return lines_; }
    std::size_t taken_columns() const { return static_cast<std::size_t>(at_ - line_) - continuations_; }

private:
    // Each fault records its verdict and makes the reading stop.
    bool stop(Verdict verdict)
    {
        verdict_ = verdict;
        return false;
    }
    bool not_quick() { return stop(Verdict::not_quick); }
    bool ran_out() { return stop(Verdict::ran_out); }

    // Past blanks; false at the end of the text, or of the line where the
    // object must end on its line.
    bool skip_blanks()
    {
        for (; at_ != end_; ++at_) {
            const char c = *at_;
            if (c == '\n') {
                if (within_line_)
                    return not_quick();
                ++lines_;
                line_ = at_ + 1;
                continuations_ = 0;
            } else if (c != ' ' && c != '\t' && c != '\r') {
                return true;
            }
        }
        return ran_out();
    }

    template <class Handler> void place(Handler &handler)
    {
        handler.begins_at(lines_, taken_columns());
    }

    template <class Handler> bool value(Handler &handler, std::size_t depth)
    {
        place(handler);
        switch (*at_) {
        case '{':
            return object(handler, depth + 1);
        case '[':
            return array(handler, depth + 1);
        case '"':
            return string() && handler.string(text_);
        case 't':
            return literal("true") && handler.boolean(true);
        case 'f':
            return literal("false") && handler.boolean(false);
        case 'n':
            return literal("null") && handler.null();
        default:
            return number(handler);
        }
    }

    template <class Handler> bool object(Handler &handler, std::size_t depth)
    {
        if (depth > quick_max_depth)
            return not_quick();
        ++at_;
        if (!handler.start_object(std::numeric_limits<std::size_t>::max()) || !skip_blanks())
            return false;
        if (*at_ == '}') {
            ++at_;
            return handler.end_object();
        }
        for (;;) {
            if (*at_ != '"')
                return not_quick();
            place(handler);
            if (!string() || !handler.key(text_) || !skip_blanks())
                return false;
            if (*at_ != ':')
                return not_quick();
            ++at_;
            if (!skip_blanks() || !value(handler, depth) || !skip_blanks())
                return false;
            if (*at_ == '}') {
                ++at_;
                return handler.end_object();
            }
            if (*at_ != ',')
                return not_quick();
            ++at_;
            if (!skip_blanks())
                return false;
        }
    }

    template <class Handler> bool array(Handler &handler, std::size_t depth)
    {
        if (depth > quick_max_depth)
            return not_quick();
        ++at_;
        if (!handler.start_array(std::numeric_limits<std::size_t>::max()) || !skip_blanks())
            return false;
        if (*at_ == ']') {
            ++at_;
            return handler.end_array();
        }
        for (;;) {
            if (!value(handler, depth) || !skip_blanks())
                return false;
            if (*at_ == ']') {
                ++at_;
                return handler.end_array();
            }
            if (*at_ != ',')
                return not_quick();
            ++at_;
            if (!skip_blanks())
                return false;
        }
    }

    bool literal(std::string_view word)
    {
        for (const char c : word) {
            if (at_ == end_)
                return ran_out();
            if (*at_ != c)
                return not_quick();
            ++at_;
        }
        return true;
    }

    // An integer as the library reads it: a negative one as a signed
    // 64-bit number, any other as an unsigned one; one beyond them, with a
    // fraction or with an exponent is left to the slow reader.
    template <class Handler> bool number(Handler &handler)
    {
        const bool negative = *at_ == '-';
        if (negative)
            ++at_;
        if (at_ == end_)
            return ran_out();
        if (*at_ < '0' || *at_ > '9')
            return not_quick();
        std::uint64_t magnitude = 0;
        if (*at_ == '0') {
            ++at_;
        } else {
            constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
            for (; at_ != end_ && *at_ >= '0' && *at_ <= '9'; ++at_) {
                const auto digit = static_cast<std::uint64_t>(*at_ - '0');
                if (magnitude > (most - digit) / 10)
                    return not_quick();
                magnitude = magnitude * 10 + digit;
            }
        }
        // The byte after the digits tells whether the number ends there.
        if (at_ == end_)
            return ran_out();
        if (*at_ == '.' || *at_ == 'e' || *at_ == 'E')
            return not_quick();
        if (!negative)
            return handler.number_unsigned(magnitude);
        constexpr auto least = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1;
        if (magnitude > least)
            return not_quick();
        return handler.number_integer(magnitude == least ? std::numeric_limits<std::int64_t>::min()
                                                         : -static_cast<std::int64_t>(magnitude));
    }

    // A string into text_, its escapes decoded.
    bool string()
    {
        ++at_;
        text_.clear();
        for (;;) {
            const char *run = at_;
            at_ = end_of_plain_run(at_, end_);
            text_.append(run, static_cast<std::size_t>(at_ - run));
            if (at_ == end_)
                return ran_out();
            const auto c = static_cast<unsigned char>(*at_);
            if (c == '"') {
                ++at_;
                return true;
            }
            if (c == '\\') {
                if (!escape())
                    return false;
            } else if (c >= 0x80) {
                if (!utf8_character())
                    return false;
            } else {
                return not_quick(); // a control byte
            }
        }
    }

    bool escape()
    {
        if (end_ - at_ < 2)
            return ran_out();
        const char c = at_[1];
        at_ += 2;
        switch (c) {
        case '"':
        case '\\':
        case '/':
            text_ += c;
            return true;
        case 'b':
            text_ += '\b';
            return true;
        case 'f':
            text_ += '\f';
            return true;
        case 'n':
            text_ += '\n';
            return true;
        case 'r':
            text_ += '\r';
            return true;
        case 't':
            text_ += '\t';
            return true;
        case 'u':
            return unicode_escape();
        default:
            return not_quick();
        }
    }

    // Four hex digits after "\u"; -1 for anything else, -2 where the text
    // ends first, after hex digits only.
    long hex4()
    {
        long code = 0;
        for (int i = 0; i < 4; ++i) {
            if (at_ == end_)
                return -2;
            const char c = *at_++;
            int digit = 0;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                return -1;
            code = code * 16 + digit;
        }
        return code;
    }

    bool unicode_escape()
    {
        long code = hex4();
        if (code < 0)
            return code == -2 ? ran_out() : not_quick();
        if (code >= 0xDC00 && code <= 0xDFFF)
            return not_quick();
        if (code >= 0xD800 && code <= 0xDBFF) {
            if ((at_ != end_ && at_[0] != '\\') || (end_ - at_ >= 2 && at_[1] != 'u'))
                return not_quick();
            if (end_ - at_ < 2)
                return ran_out();
            at_ += 2;
            const long low = hex4();
            if (low < 0)
                return low == -2 ? ran_out() : not_quick();
            if (low < 0xDC00 || low > 0xDFFF)
                return not_quick();
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        append_utf8(static_cast<std::uint32_t>(code));
        return true;
    }

    void append_utf8(std::uint32_t code)
    {
        if (code < 0x80) {
            text_ += static_cast<char>(code);
        } else if (code < 0x800) {
            text_ += static_cast<char>(0xC0 | (code >> 6));
            text_ += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            text_ += static_cast<char>(0xE0 | (code >> 12));
            text_ += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            text_ += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            text_ += static_cast<char>(0xF0 | (code >> 18));
            text_ += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            text_ += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            text_ += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // A well-formed UTF-8 character of two to four bytes (utf8_text.h).
    // The bytes held are checked before the end of the text counts.
    bool utf8_character()
    {
        const Utf8Sequence sequence = utf8_sequence(at_, end_);
        if (!sequence.whole)
            return sequence.cut ? ran_out() : not_quick();
        text_.append(at_, sequence.length);
        at_ += static_cast<std::ptrdiff_t>(sequence.length);
        continuations_ += sequence.length - 1;
        return true;
    }

    const char *begin_;
    const char *at_;
    const char *end_;
    const char *line_;              // the start of the line of at_
    bool within_line_;
    std::size_t lines_ = 0;         // line feeds taken
    std::size_t continuations_ = 0; // UTF-8 bytes on line_'s line that start no character
    std::string text_;              // the latest string or name
    Verdict verdict_ = Verdict::not_quick;
};

} // namespace exlog::codec
