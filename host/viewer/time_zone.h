// The time zone in which the plug-in's ctime shows the times of a listing:
// the host programs' --tz, its complaints as the viewer's usage errors.
#pragma once

#include <optional>
#include <string>

namespace exlog::view {

// Sets TZ to the zone given, or keeps the machine's, and returns how the
// listing names it. A zone that host::use_time_zone refuses (neither a zone
// file that exists nor a rule that the C library applies as written) is a
// UsageError.
std::string use_time_zone(const std::optional<std::string> &zone);

} // namespace exlog::view
