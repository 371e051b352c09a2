#include "common/time_zone_option.h"

#include <cctype>
#include <cerrno>
#include <optional>
#include <cstdlib>
#include <ctime>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include "text/quoted_text.h"
#include "common/regular_file.h"

namespace exlog::host {

namespace {

using codec::quote;

// A path that cannot be looked at or opened counts as no zone file.
enum class FileKind { missing, zone, other_file, not_a_file };

// What a path names, looked at without blocking (regular_file.h). A zone
// file starts with the magic "TZif".
FileKind file_kind(const std::string &path)
{
    const RegularFile file = RegularFile::open(path);
    if (file.other_kind() != nullptr)
        return FileKind::not_a_file;
    if (!file.is_open())
        return file.error() == ENOENT || file.error() == ENOTDIR ? FileKind::missing : FileKind::other_file;
    char magic[4] = {};
    const bool zone = read(file.descriptor(), magic, sizeof magic) == static_cast<ssize_t>(sizeof magic) &&
                      std::string(magic, sizeof magic) == "TZif";
    return zone ? FileKind::zone : FileKind::other_file;
}

std::string zone_directory()
{
    const char *dir = std::getenv("TZDIR");
    return dir != nullptr && *dir != '\0' ? dir : "/usr/share/zoneinfo";
}

// The file that the C library reads for a zone: every zone names one, and
// a zone that does not start with ':' is read as a rule where that file is
// missing or no zone file.
std::string zone_file_of(const std::string &zone)
{
    const std::string name = zone[0] == ':' ? zone.substr(1) : zone;
    return !name.empty() && name[0] == '/' ? name : zone_directory() + "/" + name;
}

// An offset of a rule as written, [+-]hh[:mm[:ss]], and the seconds west of
// UTC that it says. `text` is empty for a summer-time offset left out,
// which is an hour ahead of standard time.
struct Offset {
    std::string_view text;
    long long west;
};

struct RuleOffsets {
    Offset standard;
    bool has_summer_time;
    Offset summer;
};

// The start of a POSIX rule, up to the dates of its summer time: the zone
// abbreviation (three letters or more, or three letters, digits or signs
// quoted in <>) and its offset, then those of summer time where it has one.
class RuleReader {
public:
    explicit RuleReader(std::string_view zone) : text_(zone) {}

    std::optional<RuleOffsets> read()
    {
        if (!name())
            return std::nullopt;
        const std::optional<Offset> standard = offset();
        if (!standard)
            return std::nullopt;
        if (at_ == text_.size())
            return RuleOffsets{*standard, false, {}};
        if (!name())
            return std::nullopt;
        const std::optional<Offset> written = offset();
        const Offset summer = written ? *written : Offset{{}, standard->west - 3600};
        if (at_ != text_.size() && text_[at_] != ',')
            return std::nullopt;
        return RuleOffsets{*standard, true, summer};
    }

private:
    bool name()
    {
        const std::size_t start = at_;
        if (at_ < text_.size() && text_[at_] == '<') {
            ++at_;
            while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) ||
                                          text_[at_] == '+' || text_[at_] == '-'))
                ++at_;
            if (at_ == text_.size() || text_[at_] != '>' || at_ - start - 1 < 3)
                return false;
            ++at_;
            return true;
        }
        while (at_ < text_.size() && std::isalpha(static_cast<unsigned char>(text_[at_])))
            ++at_;
        return at_ - start >= 3;
    }

    // A number of digits; one too large to be an offset counts as far too
    // large, without overflowing.
    std::optional<long long> number()
    {
        const std::size_t start = at_;
        long long value = 0;
        for (; at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_])); ++at_)
            value = value >= 1000000 ? value : value * 10 + (text_[at_] - '0');
        return at_ > start ? std::optional<long long>(value) : std::nullopt;
    }

    std::optional<Offset> offset()
    {
        const std::size_t start = at_;
        long long sign = 1;
        if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-'))
            sign = text_[at_++] == '-' ? -1 : 1;
        const std::optional<long long> hours = number();
        if (!hours) {
            at_ = start;
            return std::nullopt;
        }
        long long seconds = *hours * 3600;
        for (const long long unit : {60LL, 1LL}) {
            if (at_ == text_.size() || text_[at_] != ':')
                break;
            ++at_;
            const std::optional<long long> part = number();
            if (!part)
                return std::nullopt;
            seconds += *part * unit;
        }
        return Offset{text_.substr(start, at_ - start), sign * seconds};
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

// Seconds west of UTC as an offset of a rule: "+24:00:00", "-5:30:00".
std::string offset_text(long long west)
{
    const long long seconds = west < 0 ? -west : west;
    const auto two = [](long long n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
    return (west < 0 ? "-" : west > 0 ? "+" : "") + std::to_string(seconds / 3600) + ":" + two(seconds / 60 % 60) +
           ":" + two(seconds % 60);
}

std::string not_as_written(const char *what, const Offset &offset, long long applied)
{
    const std::string written = offset.text.empty() ? "(an hour ahead of standard time)" : quote(offset.text);
    return "the C library applies its " + std::string(what) + " " + written + " as " + offset_text(applied) +
           ", not as written (an offset has at most 24 hours, 59 minutes and 59 seconds)";
}

// Where the C library, with TZ set to the rule, shows times at other
// offsets than the rule's: it takes hours beyond 24 for 24, and minutes
// and seconds beyond 59 for 59. The standard offset is the one it keeps;
// the summer-time offset shows in the times of a year where it applies.
std::optional<std::string> offsets_not_applied(const RuleOffsets &rule)
{
    if (::timezone != rule.standard.west)
        return not_as_written("offset", rule.standard, ::timezone);
    if (!rule.has_summer_time)
        return std::nullopt;
    constexpr std::time_t year_2025 = 1735689600;
    constexpr std::time_t year_2026 = 1767225600;
    for (std::time_t t = year_2025; t < year_2026; t += 3600) {
        std::tm parts{};
        if (localtime_r(&t, &parts) != nullptr && parts.tm_isdst > 0)
            return -parts.tm_gmtoff == rule.summer.west
                       ? std::nullopt
                       : std::optional<std::string>(
                             not_as_written("summer-time offset", rule.summer, -parts.tm_gmtoff));
    }
    return std::nullopt;
}

// Whether a zone is used, and why not.
struct ZoneCheck {
    std::string why;           // empty where the zone is used
    bool out_of_range = false; // a rule whose offsets the C library does not apply as written
};

// Sets TZ to the zone and calls tzset where the zone is a zone file or a
// rule that the C library applies as written; says why not otherwise, with
// TZ then left to the caller. The C library opens the file of every zone,
// so one that names anything but a regular file (a FIFO, which would block
// the open, or a device) is refused before TZ is set.
ZoneCheck set_zone(const std::string &zone)
{
    const std::string file = zone_file_of(zone);
    const FileKind kind = file_kind(file);
    if (kind == FileKind::not_a_file)
        return {quote(file) + " is not a regular file"};
    if (kind == FileKind::zone) {
        setenv("TZ", zone.c_str(), 1);
        tzset();
        return {};
    }
    // UTC needs no zone file: where the zone files are missing (no tzdata),
    // "UTC" is the rule UTC0, as the C library shows it then too.
    if (kind == FileKind::missing && (zone == "UTC" || zone == ":UTC")) {
        setenv("TZ", "UTC0", 1);
        tzset();
        return {};
    }
    const std::optional<RuleOffsets> rule = zone[0] == ':' ? std::nullopt : RuleReader(zone).read();
    if (!rule)
        return {"no zone file " + quote(file) + ", and not a rule such as CET-1CEST,M3.5.0,M10.5.0/3 or UTC0"};
    setenv("TZ", zone.c_str(), 1);
    tzset();
    if (std::optional<std::string> why = offsets_not_applied(*rule))
        return {std::move(*why), true};
    return {};
}

// Where TZ is empty or names no zone that the C library applies, the
// listing says that its times are in UTC, and TZ becomes UTC0 so that the
// C library opens nothing that it names. "UTC" is UTC also where its zone
// file is missing (set_zone) or no regular file.
std::string inherited_zone(const std::string &tz)
{
    if (tz.empty()) {
        setenv("TZ", "UTC0", 1);
        tzset();
        return "UTC (TZ is empty)";
    }
    const ZoneCheck check = set_zone(tz);
    if (check.why.empty())
        return tz + " (from TZ)";
    setenv("TZ", "UTC0", 1);
    tzset();
    if (tz == "UTC" || tz == ":UTC")
        return "UTC (from TZ)";
    return "UTC (TZ " + quote(tz) +
           (check.out_of_range ? " has an offset that the C library does not apply as written)"
                                  : " names no time zone)");
}

} // namespace

MachineZone machine_zone(const std::string &localtime)
{
    struct stat link {};
    if (lstat(localtime.c_str(), &link) != 0)
        return {"UTC (no " + localtime + ")", false};
    if (file_kind(localtime) != FileKind::zone)
        return {"UTC (" + localtime + " names no time zone)", false};
    char target[PATH_MAX];
    const ssize_t n = readlink(localtime.c_str(), target, sizeof target - 1);
    if (n <= 0)
        return {localtime + " (the machine's)", true};
    const std::string path(target, static_cast<std::size_t>(n));
    const std::size_t at = path.find("zoneinfo/");
    return {(at == std::string::npos ? path : path.substr(at + 9)) + " (the machine's)", true};
}

std::string use_time_zone(const std::optional<std::string> &zone)
{
    if (zone) {
        if (zone->empty())
            throw TimeZoneError("option '--tz' needs the name of a time zone");
        if (const ZoneCheck check = set_zone(*zone); !check.why.empty())
            throw TimeZoneError("--tz: unknown time zone " + quote(*zone) + ": " + check.why);
        return *zone == "UTC0" ? "UTC" : *zone;
    }
    if (const char *tz = std::getenv("TZ"); tz != nullptr)
        return inherited_zone(tz);
    // With TZ unset the C library looks at /etc/localtime again (a stat)
    // for every time it shows; named in TZ, the zone is read once.
    const MachineZone machine = machine_zone("/etc/localtime");
    setenv("TZ", machine.found ? ":/etc/localtime" : "UTC0", 1);
    tzset();
    return machine.name;
}

} // namespace exlog::host
