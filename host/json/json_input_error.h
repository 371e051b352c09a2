// Where a JSON reader found a fault, and how deep it lets values nest: what
// every reader of JSON text in the host programs shares.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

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

// A complaint about a place in a JSON text: "3:14: dev_id: ...".
class JsonInputError : public std::runtime_error {
public:
    JsonInputError(TextPosition where, const std::string &message);
    TextPosition where;
    std::string message; // without the position
};

} // namespace exlog::codec
