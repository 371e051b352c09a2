/*
 * Decides slot by slot what goes on to the sink and counts the free slots held back. The count
 * covers one log at a time and is told when a slot of another log arrives or finish() is called.
 */
#include "viewer/slot_tally.h"

#include "record/log_slots.h"

namespace exlog::view {

bool SlotTally::pass(const Entry &entry)
{
    if (!entry.slot)
        return true;
    // A log is known by source and number together. finish() must run before place_ changes, as
    // its note uses the old place.
    if (entry.source != source_ || entry.number != number_) {
        finish();
        source_ = entry.source;
        number_ = entry.number;
        place_ = entry.place;
    }
    ++slots_;
    // The size test lets an entry that ends before in_use go on, rather than have its slot state
    // read.
    if (all_slots_ || is_shown_slot(entry) || entry.bytes.size() <= log_record::in_use.offset)
        return true;
    if (const std::string why = codec::why_slot_not_shown(entry.bytes.data()); !why.empty())
        report_.note(where(entry), why, some_not_shown);
    else
        ++free_;
    return false;
}

void SlotTally::finish()
{
    if (free_ > 0)
        report_.note(place_,
                     std::to_string(free_) + (free_ == 1 ? " free slot" : " free slots") + " of " +
                         std::to_string(slots_) + " not shown (--all-slots shows them)",
                     all_shown);
    source_.clear();
    number_ = 0;
    slots_ = free_ = 0;
}

void SlotTally::gather(const std::string &place, std::uint64_t slots, std::uint64_t free_slots)
{
    place_ = place;
    slots_ += slots;
    free_ += free_slots;
}

} // namespace exlog::view
