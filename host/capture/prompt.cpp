#include "capture/prompt.h"

namespace exlog::codec {

namespace {

bool is_name_start(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool is_name_char(char c)
{
    return is_name_start(c) || c == '.' || c == '_' || c == '-';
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
