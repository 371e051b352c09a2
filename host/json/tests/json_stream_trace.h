// What a JsonStream gives for an input, as text: one line for each entry,
// with the place of every value in it and the numbers held approximately
// as written, one for each fault, and one for the input's form. The tests
// and the fuzz target compare readings of one input through this.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "json/json_stream.h"

namespace exlog::codec::trace {

inline std::string place(TextPosition at)
{
    return std::to_string(at.line) + ":" + std::to_string(at.column);
}

// "/a@2:3 /a/0@2:8=1.50": each value in document order of its pointer.
inline void describe_values(const JsonEntry &entry, const nlohmann::json &value,
                            const nlohmann::json::json_pointer &at, std::string &out)
{
    out += " " + at.to_string() + "@" + place(entry.position(at));
    const std::string written = entry.number_text(at);
    if (!written.empty())
        out += "=" + written;
    if (value.is_array())
        for (std::size_t i = 0; i < value.size(); ++i)
            describe_values(entry, value[i], at / i, out);
    else if (value.is_object())
        for (const auto &item : value.items())
            describe_values(entry, item.value(), at / item.key(), out);
}

inline std::string describe(const JsonEntry &entry)
{
    std::string out = "entry " + std::to_string(entry.number()) + ": " + entry.value().dump() + " |";
    describe_values(entry, entry.value(), nlohmann::json::json_pointer{}, out);
    return out;
}

inline const char *name_of(JsonStream::Form form)
{
    switch (form) {
    case JsonStream::Form::array:
        return "array";
    case JsonStream::Form::lines:
        return "lines";
    case JsonStream::Form::object:
        return "object";
    case JsonStream::Form::document:
        return "document";
    case JsonStream::Form::unknown:
        break;
    }
    return "unknown";
}

// Every entry and fault, until the reader says that it cannot go on;
// `most` bounds the calls, should a reader never end.
inline std::vector<std::string> read_through(ByteSource &source, std::size_t most = 1000000,
                                             JsonStream::Options options = {})
{
    JsonStream stream(source, options);
    JsonEntry entry;
    std::vector<std::string> lines;
    for (std::size_t call = 0; call < most; ++call) {
        try {
            if (!stream.next(entry))
                break;
            lines.push_back(describe(entry));
        } catch (const JsonInputError &e) {
            lines.push_back(std::string("fault: ") + e.what() + (stream.can_continue() ? "" : " (stops)"));
            if (!stream.can_continue())
                break;
        }
    }
    lines.push_back(std::string("form: ") + name_of(stream.form()));
    return lines;
}

inline std::vector<std::string> read_through(std::string_view text, std::size_t chunk = static_cast<std::size_t>(-1),
                                             std::size_t most = 1000000)
{
    MemorySource source(text, chunk);
    return read_through(source, most);
}

// The same of an input read as one document.
inline std::vector<std::string> read_document(std::string_view text, std::size_t chunk = static_cast<std::size_t>(-1))
{
    MemorySource source(text, chunk);
    return read_through(source, 1000000, JsonStream::Options{.one_document = true});
}

} // namespace exlog::codec::trace
