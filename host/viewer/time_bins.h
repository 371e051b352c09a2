// Counts of entries by time, by lane (a device) and by kind (an errtype),
// held in bins of one width for the whole span whatever its length: the
// width starts at a second and steps up a ladder of widths, each a whole
// multiple of the one before (1 s, 5 s, 10 s, 30 s, 1 min ... 1 day, then
// doubling), so that the bins of a width merge into those of the next.
// The bins are aligned to multiples of their width in seconds since 1970;
// at most max_bins of them span the entries, and at most max_cells bins of
// a lane hold entries (many lanes make the bins wider), so the memory is
// bounded whatever the number of entries and lanes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace exlog::view {

inline constexpr std::size_t entry_kinds = 7; // entry_kind.h

class TimeBins {
public:
    using Counts = std::array<std::uint64_t, entry_kinds>;
    static constexpr std::size_t max_bins = 1024;
    static constexpr std::size_t max_cells = 65536;

    void add(std::int32_t time, std::size_t lane, std::size_t kind);

    std::int64_t width() const { return width_; }
    bool empty() const { return bins_.empty(); }

    struct Bin {
        std::int64_t start; // seconds since 1970
        std::size_t lane;
        Counts counts;
    };
    struct Merged {
        std::int64_t width = 1; // seconds
        std::int64_t first = 0; // the start of the first bin
        std::size_t bins = 0; // from first, of width each, up to the last entry's
        std::vector<Bin> cells; // by start, then lane; only those with entries
    };
    // The bins merged to the narrowest width of the ladder, no narrower than
    // the one held, at which at most `most` bins span the entries.
    Merged merged(std::size_t most) const;

    // The ladder's width after `from`.
    static std::int64_t wider(std::int64_t from);

private:
    void rebin(std::int64_t to);

    std::int64_t width_ = 1;
    std::map<std::pair<std::int64_t, std::size_t>, Counts> bins_; // bin index, lane
    std::optional<std::int64_t> low_, high_; // bin indexes
};

// Floor division, for the times before 1970.
constexpr std::int64_t floor_div(std::int64_t a, std::int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

} // namespace exlog::view
