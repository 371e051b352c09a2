// Runs a piece of code with standard output sent to a temporary file and
// returns exactly the bytes it wrote.
#pragma once

#include <functional>
#include <string>

namespace exlog::test {

std::string capture_stdout(const std::function<void()> &body);

} // namespace exlog::test
