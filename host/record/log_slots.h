// The logger's log as the show command walks it: 330-byte exception log
// records back to back, each shown when its in_use is 1, the others not.
// Host code only.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "exception_log_record_layout.h"

namespace exlog::codec {

inline constexpr std::size_t slot_size = log_record::size;

// The most slots that a log can have: the logger answers with all of them
// in one message, whose payload size has 32 bits.
inline constexpr std::size_t max_log_slots = std::numeric_limits<std::uint32_t>::max() / slot_size;
inline constexpr std::uint64_t max_log_bytes = std::uint64_t{max_log_slots} * slot_size;

// The in_use byte of a slot: 1 in use, 0 free, anything else neither.
inline std::uint8_t slot_in_use(const unsigned char *slot)
{
    return read(slot, log_record::in_use);
}

// Why the show command does not show a slot that is not free either (its
// in_use is neither 0 nor 1): "in_use is 2; the show command shows a slot
// only when its in_use is 1, so it is not shown". Empty for the others.
std::string why_slot_not_shown(const unsigned char *slot);

// A log's bytes gathered into its slots as they come, in pieces of any
// size: one whole slot at a time, the count of slots before it, and the
// bytes after the last whole slot where the log ends. Both host programs
// read a whole log through it (the shell stand-in's raw log file, the
// viewer's --type slots).
class SlotReader {
public:
    // Takes bytes towards the slot being gathered, no more than it lacks of
    // being whole, and gives how many it took (none while it is whole).
    std::size_t take(const unsigned char *bytes, std::size_t size)
    {
        const std::size_t n = std::min(size, slot_size - held_);
        std::copy(bytes, bytes + n, slot_.begin() + static_cast<std::ptrdiff_t>(held_));
        held_ += n;
        return n;
    }

    // Takes all of the bytes, calling on_slot(const unsigned char *) with
    // each slot that they make whole; the slot is counted after the call.
    template <typename OnSlot> void read(const unsigned char *bytes, std::size_t size, OnSlot &&on_slot)
    {
        for (std::size_t at = 0; at < size;) {
            at += take(bytes + at, size - at);
            if (whole()) {
                on_slot(slot());
                next_slot();
            }
        }
    }

    // Whether the slot gathered is whole: slot() holds its slot_size bytes
    // until next_slot().
    bool whole() const { return held_ == slot_size; }
    const unsigned char *slot() const { return slot_.data(); }

    // Counts the whole slot and begins gathering the next.
    void next_slot()
    {
        ++slots_;
        held_ = 0;
    }

    // The whole slots counted, which is the index of the one gathered.
    std::uint64_t slots() const { return slots_; }
    // The bytes of the slot being gathered: where the log ends there, those
    // after its last whole slot, which no slot holds.
    std::size_t partial_bytes() const { return held_; }
    // All the log's bytes so far, and how many more a log can have.
    std::uint64_t bytes() const { return slots_ * slot_size + held_; }
    std::uint64_t room() const { return max_log_bytes - std::min(bytes(), max_log_bytes); }

    // Drops the bytes of the slot being gathered; the slots stay counted.
    void drop_partial() { held_ = 0; }
    // Begins another log, or a piece of one whose first slot has that
    // index.
    void restart(std::uint64_t first_slot = 0)
    {
        slots_ = first_slot;
        held_ = 0;
    }

private:
    std::array<unsigned char, slot_size> slot_{};
    std::size_t held_ = 0;
    std::uint64_t slots_ = 0;
};

} // namespace exlog::codec
