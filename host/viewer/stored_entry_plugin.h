// The plug-in's calls that the viewer's listing makes: the stored-entry
// callback, loaded as the device's viewer of stored entries loads it, and
// the renderer of one log record, which the show command calls for each
// slot in use.
#pragma once

#include <cstdint>
#include <string>

#include "exceptionlog.h"

namespace exlog::view {

using DisplayFunc = std::int32_t (*)(std::int32_t data_type, const entry_stamp_t *stamp, const void *data);
using LogRecordFunc = void (*)(const void *record);

// dlopen of the plug-in, then dlsym of exceptionlog_display_func, or of
// display_one_exception_log; the plug-in stays loaded for the rest of the
// process. Throws shell::LoadError in the dynamic loader's words.
DisplayFunc load_display_func(const std::string &path);
LogRecordFunc load_log_record_func(const std::string &path);

} // namespace exlog::view
