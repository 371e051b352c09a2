// What a reader's message is, whatever the input: one line of standard
// error, short, as input text that it quotes is cut and its control bytes
// escaped (codec::quote).
#pragma once

#include <cstddef>
#include <string_view>

namespace exlog::fuzz {

// Far more than a message with a few cut quotes takes.
inline constexpr std::size_t longest_message = 1024;

inline bool is_one_short_line(std::string_view message)
{
    if (message.size() > longest_message)
        return false;
    for (const char c : message)
        if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F')
            return false;
    return true;
}

} // namespace exlog::fuzz
