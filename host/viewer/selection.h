// Which entries a listing shows: --since, --until and --dev-id choose
// entries by their stamp and device, and --tail keeps the last N of those,
// counted over the whole listing (every file), in a ring of N entries that
// never holds more.
//
// A listing makes one EntrySelection over whatever its sink takes, offers
// it every entry in the order read, file after file, with the entry's keys
// (entry_keys of its --json form, or only `skipped` when needs_keys() is
// false), and calls finish() after the last file; the sink (the plug-in's
// listing, --json, CsvWriter or Summary) gets what `emit` is given.
//
// An entry that is skipped (it could not be read, or it is too short for
// its layout) is never chosen away: it is passed on where it is met, as the
// listing reports it without a selection, and so before the last entries
// that --tail holds back until the end. An entry of a data type without
// fields (no record) has no device: --dev-id leaves it out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "viewer/view_options.h"

namespace exlog::view {

// What the selection looks at in an entry.
struct EntryKeys {
    bool skipped = false;
    // The time that --since and --until go by: the entry's stamp, or where
    // it has none (a console capture's record outside a viewer's entry
    // header), its record's own time; none where neither is known (a time
    // that the zone showed twice), and --since and --until leave it out.
    std::optional<std::int32_t> time;
    std::optional<std::int32_t> dev_id; // none without a record
};

// The keys of an entry in its --json form (entry_to_json.h): "skipped" marks a
// skipped entry, "stamp"."sec" its stamp, else "record"."time_sec" its time,
// "record"."dev_id" its device.
EntryKeys entry_keys(const nlohmann::ordered_json &entry);

// --since, --until and --dev-id.
class EntryFilter {
public:
    explicit EntryFilter(const ViewOptions &options);

    // False when every entry passes, so that the keys need not be made.
    bool chooses() const { return since_ || until_ || !dev_ids_.empty(); }
    // True for a skipped entry whatever the options.
    bool passes(const EntryKeys &keys) const;

private:
    std::optional<std::int32_t> since_;
    std::optional<std::int32_t> until_;
    std::vector<std::uint16_t> dev_ids_; // sorted, each once
};

// The filter and --tail over items of any kind (an entry, its JSON, a row)
// given in listing order: offer() each with its keys, then finish() once.
// Each item that is shown goes to `emit` exactly once, in listing order
// apart from skipped ones under --tail (see above).
template <class Item> class EntrySelection {
public:
    explicit EntrySelection(const ViewOptions &options) : filter_(options), tail_(options.tail) {}

    // Whether offer() needs the keys of the entry: with only --tail, or no
    // selection at all, keys with only `skipped` set are enough.
    bool needs_keys() const { return filter_.chooses(); }

    // An item that is passed on at once is not moved from, so that its
    // storage can serve the next.
    template <class Emit> void offer(const EntryKeys &keys, Item &&item, Emit &&emit)
    {
        if (keys.skipped || !tail_) {
            if (filter_.passes(keys))
                emit(std::move(item));
            return;
        }
        if (!filter_.passes(keys))
            return;
        if (*tail_ == 0)
            return;
        if (held_.size() == *tail_)
            held_.pop_front();
        held_.push_back(std::move(item));
    }

    // Passes on what --tail held back.
    template <class Emit> void finish(Emit &&emit)
    {
        while (!held_.empty()) {
            Item item = std::move(held_.front());
            held_.pop_front();
            emit(std::move(item));
        }
    }

private:
    EntryFilter filter_;
    std::optional<std::size_t> tail_;
    std::deque<Item> held_; // at most *tail_ items
};

} // namespace exlog::view
