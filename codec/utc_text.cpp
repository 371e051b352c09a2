/*
 * Converts between a signed 32-bit count of seconds since 1970 and a 20-character UTC text, in
 * both directions. Both sides rely on the same fixed positions for digits and separators, so a
 * text written by utc_text reads back as the same count. A text that is malformed or outside the
 * 32-bit range ends in a UtcTextError.
 */
#include "utc_text.h"

#include <chrono>
#include <limits>

#include "quoted_text.h"

namespace exlog::codec {

namespace {

// Reads without a bounds check, so the caller's length test has to come first.
bool digits_at(std::string_view text, std::size_t at, std::size_t count, int &value)
{
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

} // namespace

std::string utc_text(std::int32_t seconds)
{
    using namespace std::chrono;
    const sys_seconds when{std::chrono::seconds{seconds}};
    // floor rounds towards the past, which keeps the time of day non-negative: -1 second falls on
    // day -1, 1969-12-31, with 86399 seconds left, 23:59:59.
    const sys_days day = floor<days>(when);
    const year_month_day date{day};
    const hh_mm_ss<std::chrono::seconds> time{when - day};
    // Digits by hand: this runs for every entry that the viewer writes. Every
    // year of the range has four digits.
    std::string text = "0000-00-00T00:00:00Z";
    const auto put = [&text](std::size_t at, unsigned value, std::size_t digits) {
        // Fills from the last digit back to at, so small values keep their leading zeros: 7 in two
        // digits becomes 07.
        for (std::size_t i = at + digits; i > at; value /= 10)
            text[--i] = static_cast<char>('0' + value % 10);
    };
    put(0, static_cast<unsigned>(int{date.year()}), 4);
    put(5, unsigned{date.month()}, 2);
    put(8, unsigned{date.day()}, 2);
    put(11, static_cast<unsigned>(time.hours().count()), 2);
    put(14, static_cast<unsigned>(time.minutes().count()), 2);
    put(17, static_cast<unsigned>(time.seconds().count()), 2);
    return text;
}

std::int32_t seconds_from_utc_text(std::string_view text)
{
    // YYYY-MM-DDTHH:MM:SSZ
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    const bool shaped = text.size() == 20 && digits_at(text, 0, 4, year) && text[4] == '-' &&
                        digits_at(text, 5, 2, month) && text[7] == '-' && digits_at(text, 8, 2, day) &&
                        text[10] == 'T' && digits_at(text, 11, 2, hour) && text[13] == ':' &&
                        digits_at(text, 14, 2, minute) && text[16] == ':' &&
                        digits_at(text, 17, 2, second) && text[19] == 'Z';
    using namespace std::chrono;
    const year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                              std::chrono::day{static_cast<unsigned>(day)}};
    // ok() knows month lengths and leap years: 2023-02-29 is refused, 2024-02-29 is not. A leap
    // second, :60, is refused too.
    if (!shaped || !date.ok() || hour > 23 || minute > 59 || second > 59)
        throw UtcTextError(quote(text) + " is not a UTC time of the form YYYY-MM-DDTHH:MM:SSZ");
    const std::int64_t seconds = std::int64_t{sys_days{date}.time_since_epoch().count()} * 86400 +
                                 std::int64_t{hour} * 3600 + std::int64_t{minute} * 60 + second;
    if (seconds < std::numeric_limits<std::int32_t>::min() || seconds > std::numeric_limits<std::int32_t>::max())
        throw UtcTextError(std::string(text) + " is outside " + utc_text(std::numeric_limits<std::int32_t>::min()) +
                           " to " + utc_text(std::numeric_limits<std::int32_t>::max()));
    return static_cast<std::int32_t>(seconds);
}

} // namespace exlog::codec
