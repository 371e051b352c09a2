#include "viewer/entry_device.h"

#include <utility>

namespace exlog::view {

void name_device(Entry &entry, const std::string &device)
{
    if (device.empty() || !entry.device.empty())
        return;
    entry.device = device;
    if (!entry.captured)
        return;
    nlohmann::ordered_json with = nlohmann::ordered_json::object();
    for (auto &[name, value] : entry.captured->items()) {
        with[name] = std::move(value);
        if (name == "entry")
            with["device"] = device;
    }
    entry.captured = std::move(with);
}

} // namespace exlog::view
