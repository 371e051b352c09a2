// The plug-in's stored-entry callback, loaded as the device's viewer of
// stored entries loads it.
#pragma once

#include <cstdint>
#include <string>

#include "exceptionlog.h"

namespace exlog::view {

using DisplayFunc = std::int32_t (*)(std::int32_t data_type, const entry_stamp_t *stamp, const void *data);

// dlopen of the plug-in, then dlsym of exceptionlog_display_func; the
// plug-in stays loaded for the rest of the process. Throws shell::LoadError
// in the dynamic loader's words.
DisplayFunc load_display_func(const std::string &path);

} // namespace exlog::view
