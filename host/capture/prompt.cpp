#include "capture/prompt.h"

#include <array>
#include <cstdint>

namespace exlog::codec {

namespace {

// Which bytes a name holds: 1 for its first byte (a letter or digit), 2 for
// any other ('.', '_', '-' besides).
constexpr auto name_bytes = [] {
    std::array<std::uint8_t, 256> bytes{};
    for (int c = 0; c < 256; ++c)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            bytes[static_cast<std::size_t>(c)] = 1;
    for (const char c : {'.', '_', '-'})
        bytes[static_cast<unsigned char>(c)] = 2;
    return bytes;
}();

bool is_name_start(char c)
{
    return name_bytes[static_cast<unsigned char>(c)] == 1;
}

bool is_name_char(char c)
{
    return name_bytes[static_cast<unsigned char>(c)] != 0;
}

// The longest name a prompt names; a longer run is other text.
constexpr std::size_t max_name = 64;

} // namespace

std::optional<std::string_view> prompt_device(std::string_view line)
{
    if (line.empty() || !is_name_start(line[0]))
        return std::nullopt;
    std::size_t at = 1;
    while (at < line.size() && at <= max_name && is_name_char(line[at]))
        ++at;
    const std::string_view name = line.substr(0, at);
    if (at > max_name)
        return std::nullopt;
    if (at < line.size() && line[at] == '(') {
        const std::size_t close = line.find(')', at);
        if (close == std::string_view::npos || close - at > max_name)
            return std::nullopt;
        at = close + 1;
    }
    if (at >= line.size() || (line[at] != '#' && line[at] != '>'))
        return std::nullopt;
    ++at;
    if (at < line.size() && line[at] != ' ')
        return std::nullopt;
    return name;
}

} // namespace exlog::codec
