// The slots of each log that are not shown: the free ones counted, each
// of the others (in_use neither 0 nor 1) named, as the shell stand-in names
// them. With --all-slots they are shown instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "viewer/entry.h"
#include "viewer/report.h"

namespace exlog::view {

class SlotTally {
public:
    SlotTally(Report &report, bool all_slots) : report_(report), all_slots_(all_slots) {}

    // Whether the entry goes on to the sink.
    bool pass(const Entry &entry);

    // Tells the count of the log seen last.
    void finish();

    // The counts of the log seen last, not yet told: a log read in pieces
    // elsewhere gathers those of its pieces into one tally, at `place`.
    std::uint64_t slots() const { return slots_; }
    std::uint64_t free_slots() const { return free_; }
    void gather(const std::string &place, std::uint64_t slots, std::uint64_t free_slots);

private:
    Report &report_;
    bool all_slots_;
    std::string source_;
    std::size_t number_ = 0;
    std::string place_;
    std::uint64_t slots_ = 0;
    std::uint64_t free_ = 0;
};

} // namespace exlog::view
