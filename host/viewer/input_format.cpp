#include "viewer/input_format.h"

#include <algorithm>

#include "capture/capture_text.h"
#include "hex/hex_lines.h"
#include "hex/hex_text.h"
#include "text/utf8_text.h"

namespace exlog::view {

namespace {

bool is_control_byte(unsigned char c)
{
    return (c < 0x20 || c == 0x7F) && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r';
}

bool is_text(std::string_view content)
{
    std::size_t controls = 0;
    for (const char c : content) {
        if (c == '\0')
            return false;
        controls += is_control_byte(static_cast<unsigned char>(c)) ? 1 : 0;
    }
    return controls * control_byte_share <= content.size() && codec::is_utf8(content);
}

// A chunk without the start of a character that its end cuts off: the
// bytes after the last lead byte, when fewer than it announces.
std::string_view without_cut_character(std::string_view chunk)
{
    for (std::size_t back = 1; back <= 3 && back <= chunk.size(); ++back) {
        const auto c = static_cast<unsigned char>(chunk[chunk.size() - back]);
        if ((c & 0xC0) == 0x80)
            continue;
        const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return length > back ? chunk.substr(0, chunk.size() - back) : chunk;
    }
    return chunk;
}

// Whether a line of the text, ended by a line feed or a carriage return, is
// one of a record that the plug-in printed.
bool has_capture_line(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
        if (codec::is_capture_line(text.substr(at, end - at)))
            return true;
        at = end + 1;
    }
    return false;
}

} // namespace

InputFormat format_of(std::string_view content, bool whole)
{
    const std::string_view text = codec::without_byte_order_mark(whole ? content : without_cut_character(content));
    if (!is_text(text))
        return InputFormat::binary;
    if (has_capture_line(text))
        return InputFormat::text;
    const std::size_t first = text.find_first_not_of(" \t\n\v\f\r");
    if (first != std::string_view::npos && (text[first] == '{' || text[first] == '['))
        return InputFormat::json;
    return InputFormat::hex;
}

bool is_empty_input(std::string_view head, bool whole)
{
    return whole && codec::without_byte_order_mark(head).find_first_not_of(" \t\n\v\f\r") == std::string_view::npos;
}

bool looks_like_hex(std::string_view head)
{
    const std::string_view text = codec::without_byte_order_mark(head);
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (line.find_first_not_of(" \t\v\f") == std::string_view::npos)
            continue;
        codec::HexLineReader reader(codec::HexRules{});
        codec::HexLine bytes;
        try {
            reader.begins_entry(line, 1);
            reader.read(line, 1, bytes);
        } catch (const codec::HexTextError &) {
            return false;
        }
        return true;
    }
    return false;
}

} // namespace exlog::view
