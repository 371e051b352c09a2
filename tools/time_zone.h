// The time zone in which the plug-in's ctime shows the times of a listing:
// the host programs' --tz, its complaints as the viewer's usage errors.
#pragma once

#include <optional>
#include <string>

namespace exlog::view {

// Sets TZ to the zone given, or keeps the machine's, and returns how the
// listing names it. A zone that is neither a rule ("CET-1CEST", "UTC0") nor
// a zone file that exists ("Europe/Paris") is a UsageError, where the C
// library would fall back to UTC without a word.
std::string use_time_zone(const std::optional<std::string> &zone);

} // namespace exlog::view
