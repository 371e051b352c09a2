// LocalClock gives local_seconds's answers, which ask the C library for
// every time: over every hour of years with clock changes and every minute
// of the days around each change, a second of 60 among them, in order,
// backwards and in jumps, for zones that move by an hour, by half an hour,
// skip a whole day, follow a TZ rule or count leap seconds.
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "text/ctime_text.h"

namespace {

using exlog::codec::CalendarTime;
using exlog::codec::LocalClock;
using exlog::codec::LocalFit;
using exlog::codec::LocalSeconds;
using exlog::codec::local_seconds;
using exlog::codec::utc_calendar_time;
using exlog::codec::utc_seconds;

constexpr std::int64_t hour = 3600;
constexpr std::int64_t day = 24 * hour;

struct ZoneRow {
    const char *zone; // a zone name, or a TZ rule
    int first_year;
    int last_year; // up to its end, or to the end of 32-bit seconds
    bool needs_file;
};

void PrintTo(const ZoneRow &row, std::ostream *os)
{
    *os << row.zone;
}

// The process's TZ for the life of a test.
class ZoneScope {
public:
    explicit ZoneScope(const char *zone)
    {
        if (const char *old = std::getenv("TZ"))
            saved_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneScope()
    {
        if (saved_)
            setenv("TZ", saved_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ZoneScope(const ZoneScope &) = delete;
    ZoneScope &operator=(const ZoneScope &) = delete;

private:
    std::optional<std::string> saved_;
};

bool has_zone_file(const char *zone)
{
    const char *dir = std::getenv("TZDIR");
    return std::filesystem::exists(std::filesystem::path(dir != nullptr ? dir : "/usr/share/zoneinfo") / zone);
}

std::string text_of(const CalendarTime &t)
{
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return text;
}

std::string text_of(const LocalSeconds &s)
{
    switch (s.fit) {
    case LocalFit::once:
        return "once at " + std::to_string(s.seconds);
    case LocalFit::twice:
        return "twice";
    case LocalFit::never:
        return "never";
    case LocalFit::beyond_int32:
        return "beyond 32 bits";
    }
    return {};
}

// The civil times of the sweep: every hour, each seventh at second 60 of
// the minute before, and every minute of the days around a change of the
// zone's offset.
std::vector<std::int64_t> civil_times(const ZoneRow &row)
{
    const std::int64_t from = utc_seconds(CalendarTime{row.first_year, 1, 1, 0, 0, 0});
    const std::int64_t to = std::min<std::int64_t>(utc_seconds(CalendarTime{row.last_year + 1, 1, 1, 0, 0, 0}),
                                                   std::int64_t{INT32_MAX});
    std::vector<std::int64_t> times;
    for (std::int64_t t = from; t < to; t += hour)
        times.push_back(t);
    for (std::int64_t t = from; t + day < to; t += day) {
        const auto at = static_cast<std::time_t>(t);
        const auto next = static_cast<std::time_t>(t + day);
        std::tm a{};
        std::tm b{};
        localtime_r(&at, &a);
        localtime_r(&next, &b);
        if (a.tm_gmtoff == b.tm_gmtoff)
            continue;
        for (std::int64_t m = t - day; m < t + 2 * day && m < to; m += 60)
            times.push_back(m);
    }
    return times;
}

CalendarTime calendar_of(std::int64_t civil, std::size_t index)
{
    if (index % 7 != 3)
        return utc_calendar_time(civil);
    CalendarTime leap = utc_calendar_time(civil - 1);
    leap.second = 60;
    return leap;
}

class LocalClockMatches : public testing::TestWithParam<ZoneRow> {
protected:
    // Feeds the times to one clock in the order given; counts the answers
    // that differ from local_seconds's, naming the first few.
    void expect_same(const std::vector<std::int64_t> &times, const std::vector<LocalSeconds> &expected_answers,
                     const std::vector<std::size_t> &order, const char *how)
    {
        LocalClock clock;
        int differences = 0;
        for (const std::size_t i : order) {
            const CalendarTime time = calendar_of(times[i], i);
            const LocalSeconds &expected = expected_answers[i];
            const LocalSeconds got = clock.seconds_of(time);
            if (got.fit == expected.fit && (got.fit != LocalFit::once || got.seconds == expected.seconds))
                continue;
            if (++differences <= 5)
                ADD_FAILURE() << how << ": " << text_of(time) << " is " << text_of(got) << ", not "
                              << text_of(expected);
        }
        EXPECT_EQ(differences, 0) << how;
    }
};

TEST_P(LocalClockMatches, EveryTimeInOrderBackwardsAndInJumps)
{
    const ZoneRow &row = GetParam();
    if (row.needs_file && !has_zone_file(row.zone))
        GTEST_SKIP() << "no zone file for " << row.zone << " (Debian package tzdata)";
    const ZoneScope scope(row.zone);
    const std::vector<std::int64_t> times = civil_times(row);
    std::vector<LocalSeconds> expected;
    for (std::size_t i = 0; i < times.size(); ++i)
        expected.push_back(local_seconds(calendar_of(times[i], i)));

    std::vector<std::size_t> order(times.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    expect_same(times, expected, order, "in order");

    std::vector<std::size_t> backwards(order.rbegin(), order.rend());
    expect_same(times, expected, backwards, "backwards");

    // A stride prime to the count visits every time, mostly far from the one before.
    std::vector<std::size_t> jumps;
    const std::size_t stride = 7919;
    std::size_t at = 0;
    for (std::size_t i = 0; i < times.size() && i < 20000; ++i, at = (at + stride) % times.size())
        jumps.push_back(at);
    expect_same(times, expected, jumps, "in jumps");
}

INSTANTIATE_TEST_SUITE_P(
    Zones, LocalClockMatches,
    testing::Values(ZoneRow{"UTC0", 2023, 2024, false}, ZoneRow{"Europe/Paris", 1975, 1978, true},
                    ZoneRow{"Europe/Paris", 2023, 2025, true}, ZoneRow{"America/New_York", 2006, 2008, true},
                    ZoneRow{"America/New_York", 2037, 2038, true}, ZoneRow{"Australia/Lord_Howe", 2023, 2024, true},
                    ZoneRow{"Pacific/Apia", 2010, 2012, true},
                    // Three and a half hours ahead of UTC, an hour more from the 80th day to the 264th.
                    ZoneRow{"<+0330>-3:30<+0430>,J79/24,J263/24", 2021, 2022, false},
                    ZoneRow{"right/Europe/Paris", 2015, 2016, true}, ZoneRow{"Asia/Kolkata", 1941, 1946, true},
                    ZoneRow{"UTC0", 1901, 1902, false}));

} // namespace
