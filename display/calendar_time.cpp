#include "calendar_time.h"

#include <ctime>

namespace exlog {

const char *calendar_text(std::int32_t seconds)
{
    const std::time_t when = seconds;
    const char *text = std::ctime(&when);
    // ctime fails only where the local calendar cannot hold the year; keep
    // the layout of the line all the same.
    return text != nullptr ? text : "??? ??? ?? ??:??:?? ????\n";
}

} // namespace exlog
