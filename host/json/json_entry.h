// One top-level entry of a JSON input, as JsonStream gives it: its value
// and where each value inside it stands in the input, so that a complaint
// about a value can name its line and column.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "json/json_input_error.h"

namespace exlog::codec {

// NOLINTNEXTLINE(bugprone-exception-escape): an empty json member is made without allocating
class JsonEntry {
public:
    const nlohmann::json &value() const { return value_; }
    // The entry's place among the input's values, from 1; a value that
    // could not be read counts too.
    std::size_t number() const { return number_; }

    // Where the value at pointer begins; a member is placed at its name.
    // A pointer that names no value falls back to its nearest parent.
    TextPosition position(const nlohmann::json::json_pointer &pointer) const;

    // A number at pointer as the text writes it, where the value holds it
    // only approximately: a fraction, an exponent, or an integer beyond 64
    // bits ("99999999999999999999999"). Empty for any other value.
    std::string number_text(const nlohmann::json::json_pointer &pointer) const;

private:
    friend class JsonStream; // fills it as the text is read

    enum class Kind : std::uint8_t { scalar, array, object };
    // Each value of the entry, in the order in which they begin. An entry
    // holds at most JsonStream::max_entry_bytes of text, so 32 bits count
    // its values and the bytes of its names.
    struct Node {
        TextPosition at;             // for a member, its name
        std::uint32_t items = 0;     // where its values begin in items_ (arrays, objects)
        std::uint32_t count = 0;     // how many values it holds
        std::uint32_t text = 0;      // its member name in text_, then its number as written
        std::uint32_t name_size = 0; // (members)
        std::uint32_t number_size = 0; // (numbers held approximately)
        Kind kind = Kind::scalar;
    };

    // Empties it for the entry of that number; with keep_value, its value
    // stays for the reader to write over.
    void clear(std::size_t number, bool keep_value = false);
    std::string_view name_of(const Node &node) const;
    // The node at pointer, or its nearest parent that exists.
    std::size_t node_at(const nlohmann::json::json_pointer &pointer, bool &exact) const;

    nlohmann::json value_;
    std::size_t number_ = 0;
    std::vector<Node> nodes_;
    // The values of each array in order and of each object by name, one
    // container after another.
    std::vector<std::uint32_t> items_;
    std::string text_; // member names and numbers as written
};

} // namespace exlog::codec
