// A member's value as a reader of JSON text holds it without building a
// JSON value: an integer (unsigned where it is not negative, as the JSON
// parser holds it), a boolean, a text, or an array of integers. The field
// readers of record_from_json.h take it with the same rules as a parsed
// value; a value that they refuse is thrown as MemberValue::Refused, with
// no message, for the reader to leave the text to the general reader,
// which says what is wrong.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>
#include <string_view>

namespace exlog::codec {

struct MemberValue {
    enum class Kind : std::uint8_t { unsigned_integer, signed_integer, boolean, text, integers };

    struct Refused : std::exception {
        const char *what() const noexcept override { return "a value left to the general reader"; }
    };

    Kind kind = Kind::unsigned_integer;
    bool boolean = false;
    std::uint64_t unsigned_integer = 0;
    std::int64_t signed_integer = 0;
    std::string_view text;             // Kind::text, its escapes decoded
    std::span<const MemberValue> items; // Kind::integers

    // As the readers ask a parsed value.
    bool is_string() const { return kind == Kind::text; }
    bool is_boolean() const { return kind == Kind::boolean; }
    bool is_array() const { return kind == Kind::integers; }
    std::size_t size() const { return items.size(); }
    const MemberValue &operator[](std::size_t i) const { return items[i]; }
};

} // namespace exlog::codec
