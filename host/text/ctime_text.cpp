#include "text/ctime_text.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <limits>

namespace exlog::codec {

namespace {

constexpr std::array<std::string_view, 7> weekday_names = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 12> month_names = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
static_assert(std::ranges::all_of(weekday_names, [](std::string_view name) { return name.size() == 3; }) &&
                  std::ranges::all_of(month_names, [](std::string_view name) { return name.size() == 3; }),
              "ctime's names are of three letters");

constexpr std::int64_t seconds_per_day = 86400;

// local_seconds probes the zone's offsets this far on either side of a
// time, this far apart.
constexpr std::int64_t probe_reach = 3 * seconds_per_day;
constexpr std::int64_t probe_step = seconds_per_day / 4;

// LocalClock: the probes and the instants that they point at lie within
// window_reach of the time where no offset is more than max_offset (a
// zone file's are less than a day); it keeps spans out to
// window_reach + max_extension and starts afresh beyond that.
constexpr std::int64_t window_reach = 4 * seconds_per_day;
constexpr std::int64_t max_offset = seconds_per_day + seconds_per_day / 2;
constexpr std::int64_t max_extension = 8 * seconds_per_day;

// The date of a calendar time, which ok() tells the calendar has or not.
std::chrono::year_month_day date_of(const CalendarTime &t)
{
    return std::chrono::year{t.year} / std::chrono::month{static_cast<unsigned>(t.month)} /
           std::chrono::day{static_cast<unsigned>(t.day)};
}

bool digit(char c)
{
    return c >= '0' && c <= '9';
}

// Two digits at text[at]; -1 when they are not.
int two_digits(std::string_view text, std::size_t at)
{
    if (!digit(text[at]) || !digit(text[at + 1]))
        return -1;
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

// The place of a name of three letters among `names` (of three letters
// each), or -1: compared a byte at a time, which a call to compare them
// would cost more than.
template <std::size_t N> int index_of(const std::array<std::string_view, N> &names, std::string_view name)
{
    if (name.size() != 3)
        return -1;
    for (std::size_t i = 0; i < N; ++i)
        if (names[i][0] == name[0] && names[i][1] == name[1] && names[i][2] == name[2])
            return static_cast<int>(i);
    return -1;
}

// The local time of an instant, or nothing where time_t cannot hold it or
// the C library cannot convert it.
std::optional<CalendarTime> local_time_of(std::int64_t seconds)
{
    if (seconds < std::numeric_limits<std::time_t>::min() || seconds > std::numeric_limits<std::time_t>::max())
        return std::nullopt;
    const auto when = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (localtime_r(&when, &local) == nullptr)
        return std::nullopt;
    return CalendarTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                        local.tm_hour,        local.tm_min,     local.tm_sec};
}

bool same(const CalendarTime &a, const CalendarTime &b)
{
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
           a.second == b.second;
}

} // namespace

bool has_date(const CalendarTime &time)
{
    return date_of(time).ok();
}

std::int64_t utc_seconds(const CalendarTime &time)
{
    using namespace std::chrono;
    const sys_seconds when = sys_days{date_of(time)} + hours{time.hour} + minutes{time.minute} + seconds{time.second};
    return when.time_since_epoch().count();
}

CalendarTime utc_calendar_time(std::int64_t seconds)
{
    using namespace std::chrono;
    const sys_seconds when{std::chrono::seconds{seconds}};
    const sys_days day = floor<days>(when);
    const year_month_day date{day};
    const hh_mm_ss<std::chrono::seconds> time{when - day};
    return CalendarTime{int{date.year()},
                        static_cast<int>(unsigned{date.month()}),
                        static_cast<int>(unsigned{date.day()}),
                        static_cast<int>(time.hours().count()),
                        static_cast<int>(time.minutes().count()),
                        static_cast<int>(time.seconds().count())};
}

std::optional<CalendarTime> parse_ctime_text(std::string_view text)
{
    // "Www Mmm dd hh:mm:ss yyyy": ctime's "%.3s %.3s%3d %.2d:%.2d:%.2d %d".
    if (text.size() != 24 || text[3] != ' ' || text[7] != ' ' || text[10] != ' ' || text[13] != ':' ||
        text[16] != ':' || text[19] != ' ')
        return std::nullopt;
    const int weekday = index_of(weekday_names, text.substr(0, 3));
    const int month = index_of(month_names, text.substr(4, 3)) + 1;
    int day = -1;
    if (text[8] == ' ' && digit(text[9]) && text[9] != '0')
        day = text[9] - '0';
    else if (text[8] != '0')
        day = two_digits(text, 8); // 10 and more: a leading zero is never written
    const int hour = two_digits(text, 11);
    const int minute = two_digits(text, 14);
    const int second = two_digits(text, 17);
    const int century = two_digits(text, 20);
    const int year_in_century = two_digits(text, 22);
    if (weekday < 0 || month < 1 || day < 1 || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
        second > 60 || century < 10 || year_in_century < 0)
        return std::nullopt;
    const CalendarTime time{century * 100 + year_in_century, month, day, hour, minute, second};
    const std::chrono::year_month_day date = date_of(time);
    if (!date.ok() || std::chrono::weekday{std::chrono::sys_days{date}}.c_encoding() != static_cast<unsigned>(weekday))
        return std::nullopt;
    return time;
}

LocalSeconds local_seconds(const CalendarTime &time)
{
    std::tm fields{};
    fields.tm_year = time.year - 1900;
    fields.tm_mon = time.month - 1;
    fields.tm_mday = time.day;
    fields.tm_hour = time.hour;
    fields.tm_min = time.minute;
    fields.tm_sec = time.second;
    fields.tm_isdst = -1;
    const std::int64_t chosen = std::mktime(&fields);

    // Every instant that the zone shows as `time` is civil - offset for one
    // of its offsets. The offsets in force within three days of it cover
    // any clock change that could repeat or skip it. An instant beyond 32
    // bits is told apart without converting it, which a 32-bit time_t
    // cannot.
    const std::int64_t civil = utc_seconds(time);
    std::int64_t found[2] = {0, 0};
    int count = 0;
    bool beyond = false;
    const auto consider = [&](std::int64_t instant) {
        if (instant < std::numeric_limits<std::int32_t>::min() || instant > std::numeric_limits<std::int32_t>::max()) {
            beyond = true;
            return;
        }
        const std::optional<CalendarTime> shown = local_time_of(instant);
        if (!shown || !same(*shown, time))
            return;
        for (int i = 0; i < count; ++i)
            if (found[i] == instant)
                return;
        if (count < 2)
            found[count] = instant;
        ++count;
    };
    consider(chosen); // a failed mktime's -1 is checked like any instant, and shows another time
    for (std::int64_t probe = civil - probe_reach; probe <= civil + probe_reach; probe += probe_step) {
        const std::optional<CalendarTime> shown = local_time_of(probe);
        if (shown)
            consider(civil - (utc_seconds(*shown) - probe));
    }
    if (count == 0)
        return {beyond ? LocalFit::beyond_int32 : LocalFit::never, 0};
    if (count > 1)
        return {LocalFit::twice, 0};
    return {LocalFit::once, static_cast<std::int32_t>(found[0])};
}

LocalSeconds LocalClock::seconds_of(const CalendarTime &time)
{
    constexpr std::int64_t reach = window_reach + probe_step; // a scan may step past the window
    const std::int64_t civil = utc_seconds(time);
    if (counts_leaps_ || civil - reach < std::numeric_limits<std::int32_t>::min() ||
        civil + reach > std::numeric_limits<std::int32_t>::max() || !cover(civil - window_reach, civil + window_reach))
        return local_seconds(time);
    // The C library never shows a second of 60 here, so such a time has no instant.
    if (!same(utc_calendar_time(civil), time))
        return {LocalFit::never, 0};

    // Where one span holds every probe, each of them points at the same
    // instant, which that span shows as the time.
    if (one_span(civil - probe_reach, civil + probe_reach))
        return {LocalFit::once, static_cast<std::int32_t>(civil - offset_at(civil))};

    // local_seconds's probes, each asking the spans instead. Its mktime adds
    // nothing: where the zone shows the time, it does so at an offset that
    // one of the probes meets.
    std::int64_t found[2] = {0, 0};
    int count = 0;
    for (std::int64_t probe = civil - probe_reach; probe <= civil + probe_reach; probe += probe_step) {
        const std::int64_t offset = offset_at(probe);
        const std::int64_t instant = civil - offset;
        if (offset_at(instant) != offset || (count > 0 && found[0] == instant) || (count > 1 && found[1] == instant))
            continue;
        if (count < 2)
            found[count++] = instant;
    }
    if (count == 0)
        return {LocalFit::never, 0};
    if (count > 1)
        return {LocalFit::twice, 0};
    return {LocalFit::once, static_cast<std::int32_t>(found[0])};
}

// What the zone shows at an instant: nothing where the C library cannot
// say, or shows a time that is not UTC plus the offset it gives (a clock
// that counts leap seconds), which LocalClock leaves to local_seconds.
std::optional<LocalClock::Shown> LocalClock::ask(std::int64_t instant)
{
    const auto when = static_cast<std::time_t>(instant);
    std::tm local{};
    if (localtime_r(&when, &local) == nullptr)
        return std::nullopt;
    const CalendarTime shown{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                             local.tm_hour,        local.tm_min,     local.tm_sec};
    const std::int64_t offset = utc_seconds(shown) - instant;
    if (offset != local.tm_gmtoff) {
        counts_leaps_ = true;
        return std::nullopt;
    }
    if (offset > max_offset || offset < -max_offset)
        return std::nullopt;
    return Shown{offset, local.tm_isdst > 0};
}

// Makes the spans reach from `from` to `to`; false where the zone could not
// be asked, or changes more often than the spans held can show.
bool LocalClock::cover(std::int64_t from, std::int64_t to)
{
    const std::int64_t low = from - max_extension;
    const std::int64_t high = to + max_extension;
    int keep_from = 0;
    while (keep_from < count_ && spans_[keep_from].last < low)
        ++keep_from;
    int keep_to = count_;
    while (keep_to > keep_from && spans_[keep_to - 1].first > high)
        --keep_to;
    std::copy(spans_ + keep_from, spans_ + keep_to, spans_);
    count_ = keep_to - keep_from;
    if (count_ == 0) {
        const std::optional<Shown> shown = ask(from);
        if (!shown)
            return false;
        spans_[0] = Span{from, from, shown->offset, shown->dst};
        count_ = 1;
    }
    if (extend(to, true) && extend(from, false))
        return true;
    count_ = 0;
    return false;
}

// Extends the last span (up) or the first (down) until the spans reach
// `bound`: a probe a quarter of a day on that shows what the span shows
// lengthens it; one that shows otherwise is bisected to the instant where
// the change is, which begins the next span.
bool LocalClock::extend(std::int64_t bound, bool up)
{
    for (;;) {
        Span &end = up ? spans_[count_ - 1] : spans_[0];
        std::int64_t kept = up ? end.last : end.first;
        if (up ? kept >= bound : kept <= bound)
            return true;
        const Shown held{end.offset, end.dst};
        std::int64_t changed = up ? kept + probe_step : kept - probe_step;
        std::optional<Shown> other = ask(changed);
        if (!other)
            return false;
        if (*other == held) {
            (up ? end.last : end.first) = changed;
            continue;
        }
        while (changed - kept > 1 || kept - changed > 1) {
            const std::int64_t middle = kept + (changed - kept) / 2;
            const std::optional<Shown> shown = ask(middle);
            if (!shown)
                return false;
            if (*shown == held) {
                kept = middle;
            } else {
                changed = middle;
                other = shown;
            }
        }
        (up ? end.last : end.first) = kept;
        if (count_ == max_spans)
            return false;
        if (!up)
            std::copy_backward(spans_, spans_ + count_, spans_ + count_ + 1);
        spans_[up ? count_ : 0] = Span{changed, changed, other->offset, other->dst};
        ++count_;
    }
}

// Whether one span holds the instants from `from` to `to`.
bool LocalClock::one_span(std::int64_t from, std::int64_t to) const
{
    for (int i = 0; i < count_; ++i)
        if (from <= spans_[i].last)
            return from >= spans_[i].first && to <= spans_[i].last;
    return false;
}

// The offset at an instant that the spans hold.
std::int64_t LocalClock::offset_at(std::int64_t instant) const
{
    for (int i = 0; i + 1 < count_; ++i)
        if (instant <= spans_[i].last)
            return spans_[i].offset;
    return spans_[count_ - 1].offset;
}

std::string local_fit_text(LocalFit fit)
{
    switch (fit) {
    case LocalFit::once:
        return "is shown once in the time zone";
    case LocalFit::twice:
        return "is shown twice in the time zone (a clock change repeats it)";
    case LocalFit::never:
        return "is never shown in the time zone (a clock change skips it)";
    case LocalFit::beyond_int32:
        return "is, in the time zone, outside the seconds that 32 signed bits hold";
    }
    return {};
}

} // namespace exlog::codec
