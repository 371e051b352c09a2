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
    for (auto member = entry.captured->begin(); member != entry.captured->end(); ++member) {
        with[member.key()] = std::move(member.value());
        if (member.key() == "entry")
            with["device"] = device;
    }
    entry.captured = std::move(with);
}

} // namespace exlog::view
