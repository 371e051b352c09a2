// JSON text written straight into a buffer, member by member, the bytes the
// same as nlohmann's dump(-1, ' ', false, error_handler_t::replace) of the
// value that the same members build (entry_to_json.h): no spaces, integers in
// decimal, strings with \" \\ \b \f \n \r \t and \u00XX for the other
// control bytes, every other byte as it is; a string that is not UTF-8 gets
// U+FFFD where dump puts it, by dump itself. The buffer is the caller's, to
// be reused from entry to entry.
#pragma once

#include <charconv>
#include <concepts>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace exlog::view {

// Appends `text` as a JSON string, quotes and all.
void append_json_string(std::string &out, std::string_view text);

class JsonTextWriter {
public:
    explicit JsonTextWriter(std::string &out) : out_(out) {}

    // The outermost object, and an object that is a member.
    void open() { out_ += '{'; }
    void open(std::string_view name)
    {
        name_of(name);
        out_ += '{';
    }
    void close() { out_ += '}'; }

    template <std::integral Number>
    void member(std::string_view name, Number value)
    {
        name_of(name);
        number(value);
    }
    void member(std::string_view name, std::string_view text)
    {
        name_of(name);
        append_json_string(out_, text);
    }
    // A text that may be missing: null then.
    void member(std::string_view name, const char *text);
    void member(std::string_view name, const std::vector<unsigned> &numbers);

private:
    // A comma unless the member is its object's first, then the name: plain
    // ASCII, as the member lists give them, so written as it is.
    void name_of(std::string_view name)
    {
        out_.append(out_.back() != '{' ? ",\"" : "\"");
        out_.append(name);
        out_.append("\":");
    }
    template <std::integral Number>
    void number(Number value)
    {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        out_.append(digits, end);
    }

    std::string &out_;
};

} // namespace exlog::view
