#include "time_zone_option.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits.h>
#include <unistd.h>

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

void check_zone(const std::string &zone)
{
    if (zone.empty())
        throw TimeZoneError("--tz needs the name of a time zone");
    const std::string name = zone[0] == ':' ? zone.substr(1) : zone;
    if (zone[0] != ':' && is_rule(zone))
        return;
    const std::string path = !name.empty() && name[0] == '/' ? name : zone_directory() + "/" + name;
    if (!is_zone_file(path))
        throw TimeZoneError("--tz: unknown time zone '" + zone + "': no zone file " + path +
                            ", and not a rule such as CET-1CEST,M3.5.0,M10.5.0/3 or UTC0");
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
    } else if (const char *tz = std::getenv("TZ"); tz != nullptr && *tz != '\0') {
        named = std::string(tz) + " (from TZ)";
    } else {
        named = machine_zone() + " (the machine's)";
    }
    tzset();
    return named;
}

} // namespace exlog::host
