#include "viewer/time_bins.h"

#include <algorithm>

namespace exlog::view {

std::int64_t TimeBins::wider(std::int64_t width)
{
    static constexpr std::int64_t ladder[] = {1, 5, 10, 30, 60, 300, 600, 1800, 3600, 10800, 21600, 43200, 86400};
    for (const std::int64_t w : ladder)
        if (w > width)
            return w;
    return width * 2;
}

void TimeBins::add(std::int32_t time, std::size_t lane, std::size_t kind)
{
    std::int64_t bin = floor_div(time, width_);
    while (low_ && std::max(*high_, bin) - std::min(*low_, bin) + 1 > static_cast<std::int64_t>(max_bins)) {
        rebin(wider(width_));
        bin = floor_div(time, width_);
    }
    low_ = low_ ? std::min(*low_, bin) : bin;
    high_ = high_ ? std::max(*high_, bin) : bin;
    ++bins_[{bin, lane}][kind];
}

void TimeBins::rebin(std::int64_t width)
{
    const std::int64_t factor = width / width_;
    std::map<std::pair<std::int64_t, std::size_t>, Counts> merged;
    for (const auto &[key, counts] : bins_) {
        Counts &into = merged[{floor_div(key.first, factor), key.second}];
        for (std::size_t k = 0; k < entry_kinds; ++k)
            into[k] += counts[k];
    }
    bins_ = std::move(merged);
    low_ = floor_div(*low_, factor);
    high_ = floor_div(*high_, factor);
    width_ = width;
}

TimeBins::Merged TimeBins::merged(std::size_t most) const
{
    Merged out;
    if (!low_)
        return out;
    std::int64_t width = width_;
    const std::int64_t first = *low_ * width_;
    const std::int64_t last = (*high_ + 1) * width_ - 1;
    auto span = [&](std::int64_t w) { return floor_div(last, w) - floor_div(first, w) + 1; };
    while (span(width) > static_cast<std::int64_t>(std::max<std::size_t>(most, 1)))
        width = wider(width);
    const std::int64_t factor = width / width_;
    out.width = width;
    out.first = floor_div(first, width) * width;
    out.bins = static_cast<std::size_t>(span(width));
    std::map<std::pair<std::int64_t, std::size_t>, Counts> cells;
    for (const auto &[key, counts] : bins_) {
        Counts &into = cells[{floor_div(key.first, factor), key.second}];
        for (std::size_t k = 0; k < entry_kinds; ++k)
            into[k] += counts[k];
    }
    out.cells.reserve(cells.size());
    for (const auto &[key, counts] : cells)
        out.cells.push_back({key.first * width, key.second, counts});
    return out;
}

} // namespace exlog::view
