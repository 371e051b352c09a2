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
// fall back to UTC, or to another offset, without a word. "UTC" needs no zone
// file: where it has none, TZ becomes UTC0. A TZ inherited from
// the environment that is empty or names no such zone is replaced with UTC0
// and named as UTC: "UTC (TZ 'Nowhere/Atlantis' names no time zone)". TZ is
// the process's environment: call it before any thread starts.
std::string use_time_zone(const std::optional<std::string> &zone);

// The machine's zone, which the C library reads from `localtime` (the file
// /etc/localtime) where TZ is not set: how a listing names it, and whether
// that file is a zone file. The name of the zone file that it links to
// ("Europe/Paris (the machine's)"), or the file itself where it is no link;
// where it is missing or no zone file, the C library shows times in UTC,
// and the name says so: "UTC (no /etc/localtime)", "UTC (/etc/localtime
// names no time zone)". use_time_zone then sets TZ to UTC0, so that the C
// library opens nothing that it names; where it is a zone file, TZ becomes
// ":/etc/localtime", the same zone read once rather than looked at again
// for every time shown.
struct MachineZone {
    std::string name;
    bool found;
};
MachineZone machine_zone(const std::string &localtime);

} // namespace exlog::host
