// A floor is the floor of a call only if it prints the same bytes.
#pragma once

#include <functional>

namespace exlog::bench {

// Runs both with standard output captured and compares what they printed.
bool print_the_same(const std::function<void()> &plug_in, const std::function<void()> &floor);

} // namespace exlog::bench
