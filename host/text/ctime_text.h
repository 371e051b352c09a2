// Calendar text as ctime writes it ("Thu Mar 14 09:26:53 2024"), read back
// into seconds in the process's time zone (TZ), and the calendar that the
// host programs' times go through (utc_text.h too). Host code only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace exlog::codec {

// The fields of a calendar text: month 1 to 12, day 1 to 31, second 0 to 60.
struct CalendarTime {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The host programs' one calendar: the proleptic Gregorian one, as
// <chrono> keeps it, for every year that CalendarTime holds here (1000 to
// 9999 from a text, the years around 32-bit seconds from the C library).

// Whether the calendar has the date: no Apr 31, Feb 29 in leap years only
// (2000 but not 1900 or 2100). The time of day is not looked at.
bool has_date(const CalendarTime &time);

// The calendar time read as UTC: seconds since 1970-01-01 00:00:00, a
// second of 60 the next minute's first. For a date that has_date() takes.
std::int64_t utc_seconds(const CalendarTime &time);

// The calendar time in UTC of seconds since 1970.
CalendarTime utc_calendar_time(std::int64_t seconds);

// What the plug-in prints for a time that the C library cannot show.
inline constexpr std::string_view unknown_ctime_text = "??? ??? ?? ??:??:?? ????";

// Reads exactly the 24 characters "Www Mmm dd hh:mm:ss yyyy" (the day
// padded with a blank, as ctime pads it). Gives nothing for other text, for
// a date that the calendar does not have (Feb 30) and for a weekday that is
// not the date's: ctime writes none of these.
std::optional<CalendarTime> parse_ctime_text(std::string_view text);

// How a calendar time fits the process's time zone.
enum class LocalFit {
    once,        // one instant shows it: `seconds`
    twice,       // a clock change shows it twice (both instants fit)
    never,       // a clock change skips it
    beyond_int32 // one instant, outside what 32 signed bits of seconds hold
};

struct LocalSeconds {
    LocalFit fit = LocalFit::never;
    std::int32_t seconds = 0; // for LocalFit::once
};

// The instant that the process's time zone shows as `time`: mktime with
// tm_isdst -1, and then every other offset that the zone has within two
// days of it, so that a time shown twice is told from one shown once.
// Each call asks the C library some fifty times; LocalClock gives the same
// answers from what it has found of the zone before.
LocalSeconds local_seconds(const CalendarTime &time);

// local_seconds for many times of one time zone: it finds the spans of UTC
// over which the zone's offset and daylight saving flag stay the same, once
// each (probing a quarter of a day apart and bisecting to the second where
// they change), and answers from them without asking the C library again.
// Times near each other, as a capture's are, mostly fall in spans that it
// holds already. It assumes, as local_seconds's own probes do, that the
// zone keeps an offset for at least a quarter of a day; a zone whose clock
// counts leap seconds, and times within days of the ends of 32-bit seconds,
// go to local_seconds. It holds a few spans, for the TZ in force when it
// was made: make another after a change of TZ. Not for use by two threads
// at once.
class LocalClock {
public:
    LocalSeconds seconds_of(const CalendarTime &time);

private:
    // The instants first to last (UTC seconds) show the time offset seconds
    // ahead of UTC.
    // Left uninitialised in the array, so that a clock costs nothing to
    // make: only spans_[0, count_) are ever read.
    struct Span {
        std::int64_t first;
        std::int64_t last;
        std::int64_t offset;
        bool dst;
    };
    struct Shown {
        std::int64_t offset = 0;
        bool dst = false;
        bool operator==(const Shown &) const = default;
    };

    static constexpr int max_spans = 16;

    bool cover(std::int64_t from, std::int64_t to);
    bool extend(std::int64_t bound, bool up);
    std::optional<Shown> ask(std::int64_t instant);
    std::int64_t offset_at(std::int64_t instant) const;
    bool one_span(std::int64_t from, std::int64_t to) const;

    Span spans_[max_spans]{};
    int count_ = 0;             // spans_[0, count_) lie in order, each right after the one before
    bool counts_leaps_ = false; // the zone's shown time is not UTC plus its offset
};

// Why a time did not give seconds, for a message: "is shown twice in the
// time zone (a clock change repeats it)".
std::string local_fit_text(LocalFit fit);

} // namespace exlog::codec
