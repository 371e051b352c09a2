// Parses a JSON text and remembers where each value stands in it, so that a
// complaint about a value can name its line and column.
#pragma once

#include <cstddef>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace exlog::codec {

// Line and column of a byte in a text, both counted from 1; the column
// counts bytes.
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

class JsonText {
public:
    // Throws JsonInputError for text that is not JSON, and for an object
    // that names one member twice.
    static JsonText parse(std::string_view text);

    const nlohmann::json &value() const { return value_; }

    // Where the value at pointer begins; a member is placed at its name.
    // A pointer that names no value falls back to its nearest parent.
    TextPosition position(const nlohmann::json::json_pointer &pointer) const;

private:
    // NOLINTNEXTLINE(bugprone-exception-escape): a null json member is made without allocating
    JsonText() = default;
    TextPosition position_of_offset(std::size_t offset) const;

    nlohmann::json value_;
    std::map<std::string, std::size_t> offsets_; // JSON pointer -> byte offset
    std::vector<std::size_t> line_starts_;
};

} // namespace exlog::codec
