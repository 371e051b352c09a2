/*
 * Finds the plug-in's file from the place of the running program, loads it and resolves an entry
 * point by name. A failure to load or resolve becomes a LoadError. The library handle is not kept
 * or closed, which is what keeps the returned pointer callable.
 */
#include "shell/plugin_loader.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

namespace exlog::shell {

namespace {

constexpr char plugin_file[] = "libexceptionlog.so";

std::string program_directory(const char *argv0)
{
    char path[PATH_MAX];
    // readlink writes no terminating zero, so the string is built from the returned length. If the
    // link cannot be read, argv0 stands in for it.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string program = n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string(argv0);
    const std::size_t slash = program.rfind('/');
    // A program in the root directory gives an empty string here, and the "/" that the caller adds
    // makes the path right again.
    return slash == std::string::npos ? "." : program.substr(0, slash);
}

} // namespace

std::string default_plugin_path(const char *argv0)
{
    const std::string dir = program_directory(argv0);
    std::string beside = dir + "/" + plugin_file;
    if (access(beside.c_str(), F_OK) == 0)
        return beside;
    return dir + "/" + EXCEPTIONLOG_PLUGIN_DIR_FROM_PROGRAM + "/" + plugin_file;
}

void *load_entry_point(const std::string &path, const char *name)
{
    // RTLD_NOW: a platform function that no one provides is found here,
    // before the plug-in is called.
    void *plugin = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (plugin == nullptr)
        throw LoadError(dlerror());
    // Clears any earlier error, so that the dlerror after dlsym speaks of this look-up alone.
    dlerror();
    void *entry = dlsym(plugin, name);
    if (const char *error = dlerror(); error != nullptr || entry == nullptr)
        throw LoadError(error != nullptr ? error : std::string(name) + " is null");
    return entry;
}

ShowCommand load_show_command(const std::string &path)
{
    return reinterpret_cast<ShowCommand>(load_entry_point(path, "exceptionlog_cli"));
}

} // namespace exlog::shell
