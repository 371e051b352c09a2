// ISO-8601 UTC text of a 32-bit seconds field, the form in which the host
// programs write and read times: "2023-11-14T22:13:20Z". Host code only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace exlog::codec {

// Any signed 32-bit count of seconds since 1970, from 1901-12-13T20:45:52Z
// to 2038-01-19T03:14:07Z; the same text on every host, whatever its time_t
// or time zone.
std::string utc_text(std::int32_t seconds);

// The same text written into `text`, without allocating; the view is into it.
inline constexpr std::size_t utc_text_size = 20;
std::string_view write_utc_text(std::int32_t seconds, char (&text)[utc_text_size]);

// Text that is not such a time, or a time outside that range.
class UtcTextError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The seconds of text "YYYY-MM-DDTHH:MM:SSZ", the inverse of utc_text();
// throws UtcTextError for other text or a time that 32 signed bits cannot
// hold.
std::int32_t seconds_from_utc_text(std::string_view text);

} // namespace exlog::codec
