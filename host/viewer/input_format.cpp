#include "viewer/input_format.h"

#include <algorithm>
#include <string>

#include "capture/capture_text.h"
#include "capture/terminal_line.h"
#include "hex/hex_lines.h"
#include "hex/hex_text.h"
#include "text/utf8_text.h"

namespace exlog::view {

namespace {

bool is_control_byte(unsigned char c)
{
    return (c < 0x20 || c == 0x7F) && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r';
}

// Whether the content has no NUL and few enough controls; ESC and
// backspace, which a terminal's log holds on every line, are not counted.
bool has_text_bytes(std::string_view content)
{
    std::size_t controls = 0;
    for (const char c : content) {
        if (c == '\0')
            return false;
        controls += is_control_byte(static_cast<unsigned char>(c)) && c != '\x1B' && c != '\b' ? 1 : 0;
    }
    return controls * control_byte_share <= content.size();
}

bool is_text(std::string_view content)
{
    return has_text_bytes(content) && codec::is_utf8(content);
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
// Each line is taken as the terminal showed it (with a return inside it
// taken for a line end, as it may be one).
bool has_capture_line(std::string_view text)
{
    std::string rendered;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
        std::string_view line = text.substr(at, end - at);
        if (codec::needs_rendering(line)) {
            codec::render_terminal_line(line, rendered, codec::CaptureReader::max_line_bytes);
            line = rendered;
        }
        if (codec::is_capture_line(line))
            return true;
        at = end + 1;
    }
    return false;
}

} // namespace

namespace {

// Whether at least half of the 16-bit units are ASCII in the order (the
// byte at `zero` of each is 0, the other not) and none is 0.
bool looks_like_utf16(std::string_view head, std::size_t zero)
{
    std::size_t ascii = 0;
    const std::size_t units = head.size() / 2;
    for (std::size_t i = 0; i < units; ++i) {
        const char a = head[2 * i + zero];
        const char b = head[2 * i + 1 - zero];
        if (a == '\0' && b == '\0')
            return false;
        ascii += a == '\0' && static_cast<unsigned char>(b) < 0x80 ? 1 : 0;
    }
    return units > 0 && ascii * 2 >= units;
}

} // namespace

TextEncoding encoding_of(std::string_view head, bool whole)
{
    for (const TextEncoding encoding : {TextEncoding::utf16le, TextEncoding::utf16be}) {
        const bool little = encoding == TextEncoding::utf16le;
        const bool mark = head.starts_with(little ? "\xFF\xFE" : "\xFE\xFF");
        if (!mark && !looks_like_utf16(head, little ? 1 : 0))
            continue;
        const std::string text = decoded(encoding, head.substr(0, whole ? head.size() : head.size() & ~std::size_t{1}));
        if ((mark || !text.empty()) && has_text_bytes(text))
            return encoding;
    }
    const std::string_view text = codec::without_byte_order_mark(whole ? head : without_cut_character(head));
    if (!codec::is_utf8(text) && has_text_bytes(text) && has_capture_line(text))
        return TextEncoding::windows1252;
    return TextEncoding::utf8;
}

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
