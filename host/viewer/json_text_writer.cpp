#include "viewer/json_text_writer.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "json/plain_run.h"
#include "text/utf8_text.h"

namespace exlog::view {

namespace {

// The escape of each byte below 0x20 and of '"' and '\\'; 0 for a byte
// written as it is, 'u' for \u00XX.
constexpr std::array<char, 256> escapes = [] {
    std::array<char, 256> of{};
    for (unsigned c = 0; c < 0x20; ++c)
        of[c] = 'u';
    of['\b'] = 'b';
    of['\t'] = 't';
    of['\n'] = 'n';
    of['\f'] = 'f';
    of['\r'] = 'r';
    of['"'] = '"';
    of['\\'] = '\\';
    return of;
}();

// Appends `before`, `text` in quotes and `after` at once where every byte
// of `text` is written as it is (most texts and every member name): false,
// appending nothing, where one is not.
bool append_plain_string(std::string &out, std::string_view before, std::string_view text, std::string_view after)
{
    if (codec::end_of_plain_run(text.data(), text.data() + text.size()) != text.data() + text.size())
        return false;
    const std::size_t at = out.size();
    out.resize(at + before.size() + text.size() + after.size() + 2);
    char *to = out.data() + at;
    to = std::copy(before.begin(), before.end(), to);
    *to++ = '"';
    to = std::copy(text.begin(), text.end(), to);
    *to++ = '"';
    std::copy(after.begin(), after.end(), to);
    return true;
}

} // namespace

void append_json_string(std::string &out, std::string_view text)
{
    if (append_plain_string(out, {}, text, {}))
        return;
    static constexpr char hex[] = "0123456789abcdef";
    const std::size_t start = out.size();
    out += '"';
    bool checked = false;
    std::size_t plain = 0; // the start of the bytes not yet copied
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The bytes from the first past ASCII on are checked at once: dump
        // writes a well-formed text's bytes as they are.
        if (c >= 0x80 && !checked) {
            if (!codec::is_utf8(text.substr(i))) {
                out.resize(start);
                out += nlohmann::ordered_json(std::string(text))
                           .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
                return;
            }
            checked = true;
        }
        const char escape = escapes[c];
        if (escape == 0)
            continue;
        out.append(text.data() + plain, i - plain);
        plain = i + 1;
        out += '\\';
        if (escape != 'u') {
            out += escape;
            continue;
        }
        out += "u00";
        out += hex[c >> 4];
        out += hex[c & 0x0F];
    }
    out.append(text.data() + plain, text.size() - plain);
    out += '"';
}

void append_json_value(std::string &out, const nlohmann::ordered_json &value)
{
    using Value = nlohmann::ordered_json::value_t;
    const auto number = [&out](auto n) {
        char digits[24];
        out.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
    };
    switch (value.type()) {
    case Value::object: {
        out += '{';
        bool first = true;
        for (const auto &[key, member] : value.get_ref<const nlohmann::ordered_json::object_t &>()) {
            if (!append_plain_string(out, first ? "" : ",", key, ":")) {
                if (!first)
                    out += ',';
                append_json_string(out, key);
                out += ':';
            }
            first = false;
            append_json_value(out, member);
        }
        out += '}';
        return;
    }
    case Value::array: {
        out += '[';
        bool first = true;
        for (const nlohmann::ordered_json &item : value) {
            if (!first)
                out += ',';
            first = false;
            append_json_value(out, item);
        }
        out += ']';
        return;
    }
    case Value::string:
        append_json_string(out, value.get_ref<const std::string &>());
        return;
    case Value::number_integer:
        number(value.get<std::int64_t>());
        return;
    case Value::number_unsigned:
        number(value.get<std::uint64_t>());
        return;
    case Value::boolean:
        out += value.get<bool>() ? "true" : "false";
        return;
    case Value::null:
        out += "null";
        return;
    case Value::number_float:
    case Value::binary:
    case Value::discarded:
        break;
    }
    out += value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void JsonTextWriter::member(std::string_view name, const char *text)
{
    if (text != nullptr)
        return member(name, std::string_view(text));
    name_of(name);
    out_ += "null";
}

void JsonTextWriter::member(std::string_view name, const std::vector<unsigned> &numbers)
{
    name_of(name);
    out_ += '[';
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i != 0)
            out_ += ',';
        number(numbers[i]);
    }
    out_ += ']';
}

} // namespace exlog::view
