// Runs a piece of code with standard output sent to a file (in memory where
// the kernel has them) and returns exactly the bytes it wrote; throws
// std::runtime_error where standard output cannot be sent there and back.
// A standard output that was not open is closed again after. The tests,
// the fuzz targets, the benchmarks and the viewer's --html (for the
// plug-in's listing of a record) share it.
#pragma once

#include <functional>
#include <string>

namespace exlog::test {

std::string capture_stdout(const std::function<void()> &body);

} // namespace exlog::test
