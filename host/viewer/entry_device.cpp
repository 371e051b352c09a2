#include "viewer/entry_device.h"

#include <utility>

namespace exlog::view {

void name_device(Entry &entry, const std::string &device)
{
    if (device.empty() || !entry.device.empty())
        return;
    entry.device = device;
    // A capture's entry whose JSON named a device (the empty one) keeps it.
    if (!entry.captured || entry.captured->has_device)
        return;
    entry.captured->has_device = true;
    entry.captured->device = device;
}

} // namespace exlog::view
