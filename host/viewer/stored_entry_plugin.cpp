/*
 * Finds two functions of the plug-in by name and casts them; the casts check nothing, so the types
 * must match the plug-in's own.
 */
#include "viewer/stored_entry_plugin.h"

#include "shell/plugin_loader.h"

namespace exlog::view {

DisplayFunc load_display_func(const std::string &path)
{
    return reinterpret_cast<DisplayFunc>(shell::load_entry_point(path, "exceptionlog_display_func"));
}

LogRecordFunc load_log_record_func(const std::string &path)
{
    return reinterpret_cast<LogRecordFunc>(shell::load_entry_point(path, "display_one_exception_log"));
}

} // namespace exlog::view
