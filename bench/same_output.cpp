/*
 * Compares two callbacks by their captured output; either may run first, as == fixes no order.
 */
#include "same_output.h"

#include "stdout_capture.h"

namespace exlog::bench {

bool print_the_same(const std::function<void()> &plug_in, const std::function<void()> &floor)
{
    return test::capture_stdout(plug_in) == test::capture_stdout(floor);
}

} // namespace exlog::bench
