#include "viewer/record_table.h"

#include <algorithm>

namespace exlog::view {

std::size_t RecordTable::share() const
{
    return std::max<std::size_t>(1, most_ / (2 * std::max<std::size_t>(lanes_.size(), 1)));
}

void RecordTable::offer(HeldRow row)
{
    ++offered_;
    if (row.lane >= lanes_.size()) {
        lanes_.resize(row.lane + 1);
        trim();
    }
    LaneRows &lane = lanes_[row.lane];
    if (lane.first.size() < share()) {
        lane.first.push_back(std::move(row));
        return;
    }
    lane.last.push_back(std::move(row));
    if (lane.last.size() > share())
        lane.last.pop_front();
}

// A smaller share: the first rows past it are older than the last ones and
// go before them, and the last rows past it are dropped from the front.
void RecordTable::trim()
{
    const std::size_t keep = share();
    for (LaneRows &lane : lanes_) {
        while (lane.first.size() > keep) {
            lane.last.push_front(std::move(lane.first.back()));
            lane.first.pop_back();
        }
        while (lane.last.size() > keep)
            lane.last.pop_front();
    }
}

std::uint64_t RecordTable::held() const
{
    std::uint64_t n = 0;
    for (const LaneRows &lane : lanes_)
        n += lane.first.size() + lane.last.size();
    return n;
}

std::vector<const HeldRow *> RecordTable::rows() const
{
    std::vector<const HeldRow *> rows;
    for (const LaneRows &lane : lanes_) {
        for (const HeldRow &row : lane.first)
            rows.push_back(&row);
        for (const HeldRow &row : lane.last)
            rows.push_back(&row);
    }
    std::sort(rows.begin(), rows.end(), [](const HeldRow *a, const HeldRow *b) { return a->number < b->number; });
    return rows;
}

} // namespace exlog::view
