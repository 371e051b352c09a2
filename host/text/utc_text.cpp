/*
 * Converts between signed 32-bit seconds and a fixed 20-character UTC text, in both directions.
 * Writing overlays digits on a template in the caller's buffer, and utc_text() copies that into a
 * string. Reading checks the shape, then the fields, then the 32-bit range, and throws
 * UtcTextError at the first that fails.
 */
#include "text/utc_text.h"

#include <limits>

#include "text/ctime_text.h"
#include "text/quoted_text.h"

namespace exlog::codec {

namespace {

// Takes exactly `count` digits, so a sign or a space is refused. It does not check the bounds of
// `text`: the caller must have checked the size first.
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

std::string_view write_utc_text(std::int32_t seconds, char (&text)[utc_text_size])
{
    const CalendarTime time = utc_calendar_time(seconds);
    // Digits by hand: this runs for every entry that the viewer writes. Every
    // year of the range has four digits.
    constexpr std::string_view form = "0000-00-00T00:00:00Z";
    static_assert(form.size() == utc_text_size);
    form.copy(text, form.size());
    // Fills the field from its last digit backwards, which keeps leading zeros: put(5, 3, 2)
    // writes '3' at 6, then '0' at 5.
    const auto put = [&text](std::size_t at, unsigned value, std::size_t digits) {
        for (std::size_t i = at + digits; i > at; value /= 10)
            text[--i] = static_cast<char>('0' + value % 10);
    };
    put(0, static_cast<unsigned>(time.year), 4);
    put(5, static_cast<unsigned>(time.month), 2);
    put(8, static_cast<unsigned>(time.day), 2);
    put(11, static_cast<unsigned>(time.hour), 2);
    put(14, static_cast<unsigned>(time.minute), 2);
    put(17, static_cast<unsigned>(time.second), 2);
    // No NUL ends the text, and the view lasts as long as the caller's buffer.
    return {text, utc_text_size};
}

std::string utc_text(std::int32_t seconds)
{
    char text[utc_text_size];
    return std::string(write_utc_text(seconds, text));
}

std::int32_t seconds_from_utc_text(std::string_view text)
{
    // YYYY-MM-DDTHH:MM:SSZ
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The size test must come first, as it keeps the indexing after it within the text.
    const bool shaped = text.size() == 20 && digits_at(text, 0, 4, year) && text[4] == '-' &&
                        digits_at(text, 5, 2, month) && text[7] == '-' && digits_at(text, 8, 2, day) &&
                        text[10] == 'T' && digits_at(text, 11, 2, hour) && text[13] == ':' &&
                        digits_at(text, 14, 2, minute) && text[16] == ':' &&
                        digits_at(text, 17, 2, second) && text[19] == 'Z';
    const CalendarTime time{year, month, day, hour, minute, second};
    // A leap second, written as :60, is refused.
    if (!shaped || !has_date(time) || hour > 23 || minute > 59 || second > 59)
        throw UtcTextError(quote(text) + " is not a UTC time of the form YYYY-MM-DDTHH:MM:SSZ");
    // Held in 64 bits, since a four-digit year can pass the 32-bit range: 2038-01-19T03:14:08Z
    // gives 2147483648, one too many, and must be compared before it is narrowed.
    const std::int64_t seconds = utc_seconds(time);
    if (seconds < std::numeric_limits<std::int32_t>::min() || seconds > std::numeric_limits<std::int32_t>::max())
        throw UtcTextError(std::string(text) + " is outside " + utc_text(std::numeric_limits<std::int32_t>::min()) +
                           " to " + utc_text(std::numeric_limits<std::int32_t>::max()));
    return static_cast<std::int32_t>(seconds);
}

} // namespace exlog::codec
