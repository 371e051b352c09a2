// Loads the plug-in as the device's shell does: dlopen, then dlsym of its
// entry point.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace exlog::shell {

// In the dynamic loader's own words (dlerror).
class LoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// dlopen of the plug-in, then dlsym of one of its entry points. The plug-in
// stays loaded for the rest of the process.
void *load_entry_point(const std::string &path, const char *name);

using ShowCommand = std::int32_t (*)();
ShowCommand load_show_command(const std::string &path);

// libexceptionlog.so beside the running program, or else in the library
// directory of an install (lib beside bin).
std::string default_plugin_path(const char *argv0);

} // namespace exlog::shell
