#include "utc_text.h"

#include <cstdio>

namespace exlog::codec {

namespace {

struct Date {
    long year;
    unsigned month; // 1 to 12
    unsigned day;   // 1 to 31
};

// The proleptic Gregorian date of a count of days since 1970-01-01, counted
// in 400-year eras that begin on 1 March so that the leap day ends a year.
Date date_from_days(long days)
{
    days += 719468; // 0000-03-01 to 1970-01-01
    const long era = (days >= 0 ? days : days - 146096) / 146097;
    const long day_of_era = days - era * 146097;
    const long year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const long day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const long shifted_month = (5 * day_of_year + 2) / 153; // 0 is March
    const auto day = static_cast<unsigned>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
    const auto month = static_cast<unsigned>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
    const long year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
    return {year, month, day};
}

} // namespace

std::string utc_text(std::int32_t seconds)
{
    constexpr long day_seconds = 86400;
    const long total = seconds;
    long days = total / day_seconds;
    long rest = total % day_seconds;
    if (rest < 0) {
        rest += day_seconds;
        --days;
    }
    const Date date = date_from_days(days);
    char text[32];
    std::snprintf(text, sizeof text, "%04ld-%02u-%02uT%02ld:%02ld:%02ldZ", date.year, date.month, date.day,
                  rest / 3600, rest / 60 % 60, rest % 60);
    return text;
}

} // namespace exlog::codec
