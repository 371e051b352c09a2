// Runs a piece of code with standard output sent to a file (in memory where
// the kernel has them) and returns exactly the bytes it wrote; throws
// std::runtime_error where standard output cannot be sent there and back.
// The tests, the fuzz targets and the benchmarks share it.
#pragma once

#include <functional>
#include <string>

namespace exlog::test {

std::string capture_stdout(const std::function<void()> &body);

} // namespace exlog::test
