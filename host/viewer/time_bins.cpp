/*
 * Counts entries in a sparse map of time bins and widens the bins as the times spread or the cells
 * grow in number. add rebins what is held when a new time needs it; merged builds a coarser copy
 * for output and leaves the held bins as they are. Both rely on wider giving a multiple of the
 * width in use, so that whole bins are added together and no count is ever split.
 */
#include "viewer/time_bins.h"

#include <algorithm>

namespace exlog::view {

namespace {

using BinMap = std::map<std::pair<std::int64_t, std::size_t>, TimeBins::Counts>;

// The bins of `factor` times the width: each bin's counts added into the
// one that holds it.
BinMap coarser(const BinMap &bins, std::int64_t factor)
{
    BinMap out;
    for (const auto &[key, counts] : bins) {
        TimeBins::Counts &into = out[{floor_div(key.first, factor), key.second}];
        for (std::size_t k = 0; k < entry_kinds; ++k)
            into[k] += counts[k];
    }
    return out;
}

} // namespace

std::int64_t TimeBins::wider(std::int64_t from)
{
    static constexpr std::int64_t ladder[] = {1, 5, 10, 30, 60, 300, 600, 1800, 3600, 10800, 21600, 43200, 86400};
    for (const std::int64_t w : ladder)
        if (w > from)
            return w;
    return from * 2;
}

void TimeBins::add(std::int32_t time, std::size_t lane, std::size_t kind)
{
    std::int64_t bin = floor_div(time, width_);
    // Tested before the new bin is stored: with times 0 to 1000 held, 2000 would need 2001 bins,
    // so the width becomes 5 and 401 are enough.
    while (low_ && std::max(*high_, bin) - std::min(*low_, bin) + 1 > static_cast<std::int64_t>(max_bins)) {
        rebin(wider(width_));
        bin = floor_div(time, width_);
    }
    low_ = low_ ? std::min(*low_, bin) : bin;
    high_ = high_ ? std::max(*high_, bin) : bin;
    // A new cell starts with zero counts. kind is not checked and must be below entry_kinds.
    ++bins_[{bin, lane}][kind];
    while (bins_.size() > max_cells)
        rebin(wider(width_));
}

void TimeBins::rebin(std::int64_t to)
{
    const std::int64_t factor = to / width_;
    bins_ = coarser(bins_, factor);
    low_ = floor_div(*low_, factor);
    high_ = floor_div(*high_, factor);
    width_ = to;
}

TimeBins::Merged TimeBins::merged(std::size_t most) const
{
    Merged out;
    if (!low_)
        return out;
    std::int64_t bin_width = width_;
    const std::int64_t first = *low_ * width_;
    // The last second of the last bin, as the time of the last entry itself is not kept.
    const std::int64_t last = (*high_ + 1) * width_ - 1;
    auto span = [&](std::int64_t w) { return floor_div(last, w) - floor_div(first, w) + 1; };
    // Seconds 58 to 121 with a most of 3 step through 64, 14, 8 and 4 bins to 3 bins of 60 s, the
    // first starting at 0.
    while (span(bin_width) > static_cast<std::int64_t>(std::max<std::size_t>(most, 1)))
        bin_width = wider(bin_width);
    const std::int64_t factor = bin_width / width_;
    out.width = bin_width;
    out.first = floor_div(first, bin_width) * bin_width;
    out.bins = static_cast<std::size_t>(span(bin_width));
    const auto cells = coarser(bins_, factor);
    out.cells.reserve(cells.size());
    for (const auto &[key, counts] : cells)
        out.cells.push_back({key.first * bin_width, key.second, counts});
    return out;
}

} // namespace exlog::view
