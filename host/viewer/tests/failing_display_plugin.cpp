// A plug-in whose stored-entry callback fails for log records: it prints a
// line and returns -5 for data type 1027, and shows any other entry with a
// line of its own and 0, so that a case sees the viewer name the failure and
// go on.
#include <cstdint>
#include <cstdio>

#include "exceptionlog.h"

extern "C" std::int32_t exceptionlog_display_func(std::int32_t data_type, const entry_stamp_t *stamp,
                                                  const void *) noexcept
{
    std::printf("entry of data type %d stamped %d\n", static_cast<int>(data_type), static_cast<int>(stamp->sec));
    return data_type == EXCEPTIONLOG_DATA_TYPE_LOG_RECORD ? -5 : 0;
}
