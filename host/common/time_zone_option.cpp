#include "time_zone_option.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits.h>
#include <unistd.h>

#include "quoted_text.h"

namespace exlog::host {

namespace {

// A POSIX rule starts with a zone abbreviation, three letters or more or
// quoted in <>, and its offset from UTC.
bool is_rule(const std::string &zone)
{
    std::size_t i = 0;
    if (!zone.empty() && zone[0] == '<') {
        i = zone.find('>');
        if (i == std::string::npos)
            return false;
        ++i;
    } else {
        while (i < zone.size() && std::isalpha(static_cast<unsigned char>(zone[i])))
            ++i;
        if (i < 3)
            return false;
    }
    if (i < zone.size() && (zone[i] == '+' || zone[i] == '-'))
        ++i;
    return i < zone.size() && std::isdigit(static_cast<unsigned char>(zone[i]));
}

// A time zone file: the magic "TZif" at its start.
bool is_zone_file(const std::string &path)
{
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    char magic[4] = {};
    const bool zone = std::fread(magic, 1, sizeof magic, file) == sizeof magic && std::string(magic, 4) == "TZif";
    std::fclose(file);
    return zone;
}

std::string zone_directory()
{
    const char *dir = std::getenv("TZDIR");
    return dir != nullptr && *dir != '\0' ? dir : "/usr/share/zoneinfo";
}

// The zone file that a zone other than a rule names.
std::string zone_file_of(const std::string &zone)
{
    const std::string name = zone[0] == ':' ? zone.substr(1) : zone;
    return !name.empty() && name[0] == '/' ? name : zone_directory() + "/" + name;
}

// A rule, or the name of a zone file that exists. Anything else the C
// library takes for UTC.
bool is_known_zone(const std::string &zone)
{
    return !zone.empty() && ((zone[0] != ':' && is_rule(zone)) || is_zone_file(zone_file_of(zone)));
}

void check_zone(const std::string &zone)
{
    if (zone.empty())
        throw TimeZoneError("--tz needs the name of a time zone");
    if (!is_known_zone(zone))
        throw TimeZoneError("--tz: unknown time zone " + codec::quote(zone) + ": no zone file " +
                            codec::quote(zone_file_of(zone)) +
                            ", and not a rule such as CET-1CEST,M3.5.0,M10.5.0/3 or UTC0");
}

// How a listing names the zone of a TZ that the process inherited: the C
// library shows times in UTC where TZ is empty or names no zone, so the
// listing says so rather than name a zone that it does not show. "UTC" is
// UTC also where the zone files are missing.
std::string inherited_zone(const std::string &tz)
{
    if (tz.empty())
        return "UTC (TZ is empty)";
    if (!is_known_zone(tz) && tz != "UTC" && tz != ":UTC")
        return "UTC (TZ '" + tz + "' names no time zone)";
    return tz + " (from TZ)";
}

// The machine's zone: the name of the zone file that /etc/localtime links to.
std::string machine_zone()
{
    char target[PATH_MAX];
    const ssize_t n = readlink("/etc/localtime", target, sizeof target - 1);
    if (n <= 0)
        return "/etc/localtime";
    const std::string path(target, static_cast<std::size_t>(n));
    const std::size_t at = path.find("zoneinfo/");
    return at == std::string::npos ? path : path.substr(at + 9);
}

} // namespace

std::string use_time_zone(const std::optional<std::string> &zone)
{
    std::string named;
    if (zone) {
        check_zone(*zone);
        setenv("TZ", zone->c_str(), 1);
        named = *zone == "UTC0" ? "UTC" : *zone;
    } else if (const char *tz = std::getenv("TZ"); tz != nullptr) {
        named = inherited_zone(tz);
    } else {
        named = machine_zone() + " (the machine's)";
    }
    tzset();
    return named;
}

} // namespace exlog::host
