// Calendar text of the 32-bit seconds fields.
#pragma once

#include <cstdint>

namespace exlog {

// ctime's text for a signed 32-bit count of seconds since 1970, widened with
// its sign, in the process's time zone: 24 characters and a newline. Never
// null; the text lives in the standard library's shared storage, so print
// or copy it before the next call.
const char *calendar_text(std::int32_t seconds);

} // namespace exlog
