// The device that a console's prompt names: "edge-1# show exception-log",
// "edge-1>", "edge-1(config)#", "edge-1(config-if)# ". A capture's records
// are the device's whose prompt stands before their listing. Host code only.
#pragma once

#include <optional>
#include <string_view>

namespace exlog::codec {

// The device name of a prompt line: a name of letters, digits, '.', '_' and
// '-' (starting with a letter or digit), an optional mode in parentheses,
// then '#' or '>', at the line's end or before a blank and the command. Any
// other line names none.
std::optional<std::string_view> prompt_device(std::string_view line);

} // namespace exlog::codec
