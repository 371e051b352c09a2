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

// Appends `text` in quotes at once where every byte of it is written as it
// is (most texts): false, appending nothing, where one is not.
bool append_plain_string(std::string &out, std::string_view text)
{
    if (codec::end_of_plain_run(text.data(), text.data() + text.size()) != text.data() + text.size())
        return false;
    const std::size_t at = out.size();
    out.resize(at + text.size() + 2);
    char *to = out.data() + at;
    *to++ = '"';
    to = std::copy(text.begin(), text.end(), to);
    *to = '"';
    return true;
}

} // namespace

void append_json_string(std::string &out, std::string_view text)
{
    if (append_plain_string(out, text))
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
