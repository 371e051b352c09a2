// The rows of the page's table of records: the first and the last entries
// of each lane, up to a bound on all rows. Each lane keeps as many first
// and as many last entries as the bound shared out among the lanes known
// allows; a lane met later makes every lane's share smaller. What it leaves
// out is counted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "viewer/entry.h"

namespace exlog::view {

struct HeldRow {
    std::uint64_t number = 0; // among the entries taken, from 0
    std::size_t lane = 0;
    std::size_t kind = 0;
    std::optional<std::int32_t> time;
    Entry entry;
};

class RecordTable {
public:
    explicit RecordTable(std::size_t most) : most_(most) {}

    void offer(HeldRow row);

    // The rows held, in the order of their entries.
    std::vector<const HeldRow *> rows() const;
    std::uint64_t offered() const { return offered_; }
    std::uint64_t held() const;
    // How many first and how many last entries each lane keeps.
    std::size_t share() const;

private:
    struct LaneRows {
        std::vector<HeldRow> first;
        std::deque<HeldRow> last;
    };
    void trim();

    std::size_t most_;
    std::vector<LaneRows> lanes_;
    std::uint64_t offered_ = 0;
};

} // namespace exlog::view
