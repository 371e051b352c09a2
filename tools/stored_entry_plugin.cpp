#include "stored_entry_plugin.h"

#include <dlfcn.h>

#include "plugin_loader.h"

namespace exlog::view {

DisplayFunc load_display_func(const std::string &path)
{
    // RTLD_NOW: a platform function that no one provides is reported here,
    // before the first entry.
    void *plugin = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (plugin == nullptr)
        throw shell::LoadError(dlerror());
    dlerror();
    void *entry = dlsym(plugin, "exceptionlog_display_func");
    if (const char *error = dlerror(); error != nullptr || entry == nullptr)
        throw shell::LoadError(error != nullptr ? error : "exceptionlog_display_func is null");
    return reinterpret_cast<DisplayFunc>(entry);
}

} // namespace exlog::view
