// ISO-8601 UTC text of a 32-bit seconds field, the form in which the host
// programs write times: "2023-11-14T22:13:20Z". Host code only.
#pragma once

#include <cstdint>
#include <string>

namespace exlog::codec {

// Any signed 32-bit count of seconds since 1970, from 1901-12-13T20:45:52Z
// to 2038-01-19T03:14:07Z; the same text on every host, whatever its time_t
// or time zone.
std::string utc_text(std::int32_t seconds);

} // namespace exlog::codec
