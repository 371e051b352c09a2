// What a piece of code prints on standard output, for the targets that
// read the plug-in's text back: the output goes to a file in memory for
// the call, and to where it went before afterwards.
#pragma once

#include <functional>
#include <string>

namespace exlog::fuzz {

std::string stdout_text(const std::function<void()> &body);

} // namespace exlog::fuzz
