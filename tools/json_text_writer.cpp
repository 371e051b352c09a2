#include "json_text_writer.h"

#include <array>
#include <cstddef>

#include <nlohmann/json.hpp>

namespace exlog::view {

namespace {

bool in(unsigned char c, unsigned char low, unsigned char high)
{
    return c >= low && c <= high;
}

// Whether every byte of the text belongs to a well-formed UTF-8 character:
// no overlong form, no surrogate, nothing past U+10FFFF. dump writes such a
// text's bytes as they are.
bool well_formed_utf8(std::string_view text)
{
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const auto *end = p + text.size();
    while (p != end) {
        const unsigned char lead = *p;
        const std::size_t left = static_cast<std::size_t>(end - p);
        if (lead < 0x80) {
            ++p;
            continue;
        }
        // The range of the second byte, after the lead; the others are 80 to BF.
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (in(lead, 0xC2, 0xDF))
            length = 2;
        else if (in(lead, 0xE0, 0xEF)) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (in(lead, 0xF0, 0xF4)) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else
            return false;
        if (left < length || !in(p[1], low, high))
            return false;
        for (std::size_t i = 2; i < length; ++i)
            if (!in(p[i], 0x80, 0xBF))
                return false;
        p += length;
    }
    return true;
}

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

} // namespace

void append_json_string(std::string &out, std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    const std::size_t start = out.size();
    out += '"';
    bool checked = false;
    std::size_t plain = 0; // the start of the bytes not yet copied
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80 && !checked) {
            if (!well_formed_utf8(text.substr(i))) {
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
