/*
 * Draws the time and device of an entry from its JSON form and tests them against the options.
 * Bounds are inclusive, and a missing key fails whichever option needs it.
 */
#include "viewer/selection.h"

#include <algorithm>

namespace exlog::view {

EntryKeys entry_keys(const nlohmann::ordered_json &entry)
{
    EntryKeys keys;
    keys.skipped = entry.contains("skipped");
    if (const auto stamp = entry.find("stamp"); stamp != entry.end())
        if (const auto sec = stamp->find("sec"); sec != stamp->end())
            keys.time = sec->get<std::int32_t>();
    if (const auto record = entry.find("record"); record != entry.end() && record->is_object()) {
        // Read only where no stamp gave a time, so the stamp wins when both are there.
        if (const auto time_sec = record->find("time_sec"); !keys.time && time_sec != record->end())
            keys.time = time_sec->get<std::int32_t>();
        if (const auto dev_id = record->find("dev_id"); dev_id != record->end())
            keys.dev_id = dev_id->get<std::int32_t>();
    }
    return keys;
}

EntryFilter::EntryFilter(const ViewOptions &options)
    : since_(options.since), until_(options.until), dev_ids_(options.dev_ids)
{
    // The binary search in passes() relies on this order.
    std::sort(dev_ids_.begin(), dev_ids_.end());
    dev_ids_.erase(std::unique(dev_ids_.begin(), dev_ids_.end()), dev_ids_.end());
}

bool EntryFilter::passes(const EntryKeys &keys) const
{
    if (keys.skipped)
        return true;
    // Turns away an entry without a time before the two comparisons below dereference it.
    if ((since_ || until_) && !keys.time)
        return false;
    if (since_ && *keys.time < *since_)
        return false;
    if (until_ && *keys.time > *until_)
        return false;
    if (dev_ids_.empty())
        return true;
    // With devices 3 and 8 asked for, an entry of device 8 passes, and one without a device does
    // not.
    return keys.dev_id && std::binary_search(dev_ids_.begin(), dev_ids_.end(), *keys.dev_id);
}

} // namespace exlog::view
