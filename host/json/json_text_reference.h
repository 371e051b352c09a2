// Parses a whole JSON text and remembers where each value stands in it.
// Test-only: the programs and the stand-in read JSON through JsonStream
// (json_stream.h); this older reader, whose time grows with the square of
// the text's objects, is the reference that the tests and the fuzz targets
// hold JsonStream's places and faults to, linked into nothing else
// (exceptionlog_json_text_reference).
#pragma once

#include <cstddef>
#include <utility>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "json/json_input_error.h"

namespace exlog::codec {

class JsonText {
public:
    static constexpr std::size_t max_depth = json_max_depth;

    // Throws JsonInputError for text that is not JSON (a NUL byte anywhere
    // among it), for an object that names one member twice, and for nesting
    // deeper than max_depth. A leading UTF-8 byte-order mark is skipped.
    static JsonText parse(std::string_view text);

    const nlohmann::json &value() const { return value_; }

    // Where the value at pointer begins; a member is placed at its name.
    // A pointer that names no value falls back to its nearest parent.
    TextPosition position(const nlohmann::json::json_pointer &pointer) const;

    // A number at pointer as the text writes it, where the parsed value
    // holds it only approximately: a fraction, an exponent, or an integer
    // beyond 64 bits ("99999999999999999999999"). Empty for any other value.
    std::string number_text(const nlohmann::json::json_pointer &pointer) const;

private:
    // Each value of the text, in the order in which they begin.
    struct Node {
        std::size_t offset = 0;    // where it begins; for a member, its name
        std::size_t container = 0; // 1 + its index in containers_; 0 for a scalar
    };
    // The values of an array or an object, in the text's order.
    struct Container {
        bool is_array = false;
        std::vector<std::size_t> items;  // their nodes
        std::vector<std::string> names;  // an object's member names, beside their nodes
    };

    // NOLINTNEXTLINE(bugprone-exception-escape): a null json member is made without allocating
    JsonText() = default;
    TextPosition position_of_offset(std::size_t offset) const;
    // The node at pointer, or its nearest parent that exists.
    std::size_t node_at(const nlohmann::json::json_pointer &pointer, bool &exact) const;

    nlohmann::json value_;
    std::vector<Node> nodes_;
    std::vector<Container> containers_;
    std::string text_;
    std::vector<std::pair<std::size_t, std::size_t>> float_tokens_; // node and offset of each number held as a float
    std::vector<std::size_t> line_starts_;
};

} // namespace exlog::codec
