// Where a JSON reader found a fault, and how deep it lets values nest: what
// every reader of JSON text in the host programs shares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace exlog::codec {

// Arrays and objects nest at most this deep: a log is an array of objects
// that hold arrays, a file of stored entries one level more.
inline constexpr std::size_t json_max_depth = 8;

// Line and column of a byte in a text, both counted from 1; the column
// counts characters (codec::column_of), and a byte-order mark that starts
// the text is not one.
struct TextPosition {
    std::size_t line = 1;
    std::size_t column = 1;
};

// A fault of a JSON text as a value: what kind, where, and what it names.
// Its message is made from these once (message()), where it is shown.
struct JsonFault {
    enum class Kind : std::uint8_t {
        syntax,               // the parser's account, in its words
        nul_byte,             // a NUL byte, which JSON text cannot hold
        number_beyond_double, // text: the number as written
        too_long,             // bound: the most text of an entry, in MiB
        too_deep,             // bound: the levels of nesting allowed
        member_twice,         // text: the member's name
        other,                // text: the whole message
    };

    Kind kind = Kind::other;
    TextPosition place;
    // syntax: the construct being read ("object key", or empty), what the
    // parser met ("unexpected '}'", "invalid literal"), the token that it
    // read last as messages quote input (empty where it names none), and
    // what it expected (or empty).
    std::string context;
    std::string problem;
    std::string last_read;
    std::string expected;
    std::string text;
    std::size_t bound = 0;

    static JsonFault of(Kind kind, TextPosition place, std::string text = {}, std::size_t bound = 0)
    {
        JsonFault fault;
        fault.kind = kind;
        fault.place = place;
        fault.text = std::move(text);
        fault.bound = bound;
        return fault;
    }

    // The parser's account of a syntax error from its exception's text:
    // "... column 5: syntax error while parsing object key - unexpected
    // '}'; expected string literal". `last_token` is the token as those
    // words write it, `last_read` the same as messages quote it.
    static JsonFault syntax_error(TextPosition place, std::string_view words, std::string_view last_token,
                                  std::string last_read);

    std::string message() const; // without the position
};

// A complaint about a place in a JSON text: "3:14: dev_id: ...".
class JsonInputError : public std::runtime_error {
public:
    explicit JsonInputError(const JsonFault &fault);
    JsonInputError(TextPosition where, const std::string &message);
    JsonFault fault;
    TextPosition where;
    std::string message; // without the position
};

} // namespace exlog::codec
