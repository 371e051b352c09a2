// The time zone in which the plug-in's ctime shows times, as the host
// programs' --tz option sets it.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace exlog::host {

// A --tz value that names no time zone; the message starts with "--tz".
class TimeZoneError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Sets TZ to the zone given, or keeps the machine's, calls tzset, and
// returns how a listing names the zone. A zone that is empty, or neither a
// rule ("CET-1CEST", "UTC0") nor a zone file that exists ("Europe/Paris"),
// is a TimeZoneError, where the C library would fall back to UTC without a
// word. A TZ inherited from the environment that is empty or names no zone
// is named as the UTC in which the C library then shows times:
// "UTC (TZ 'Nowhere/Atlantis' names no time zone)". TZ is the process's
// environment: call it before any thread starts.
std::string use_time_zone(const std::optional<std::string> &zone);

} // namespace exlog::host
