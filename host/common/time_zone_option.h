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
// returns how a listing names the zone. A zone that is empty, that names
// anything but a regular file (a FIFO would block the C library's open; no
// such file is ever opened), or that is neither a zone file that exists
// ("Europe/Paris") nor a rule ("CET-1CEST", "UTC0") whose offsets the C
// library applies as written (it takes hours beyond 24 for 24, minutes and
// seconds beyond 59 for 59), is a TimeZoneError, where the C library would
// fall back to UTC, or to another offset, without a word. A TZ inherited from
// the environment that is empty or names no such zone is replaced with UTC0
// and named as UTC: "UTC (TZ 'Nowhere/Atlantis' names no time zone)". TZ is
// the process's environment: call it before any thread starts.
std::string use_time_zone(const std::optional<std::string> &zone);

} // namespace exlog::host
