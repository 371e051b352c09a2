// The counts that the HTML page draws, taken entry by entry as --summary
// takes its own: by lane (the device that logged the entry, else its
// input), by kind (entry_kind.h), by time (time_bins.h), by device error
// code with the lanes that logged it, and by port and lane. A mark of its
// own for each entry is kept while there are few of them. Everything is
// keyed by what occurs, so the memory does not grow with the number of
// entries.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "viewer/time_bins.h"

namespace exlog::view {

class PageTally {
public:
    // Up to this many entries, each has a mark on the timeline.
    static constexpr std::size_t max_marks = 1000;

    struct Lane {
        std::string name;
        bool by_device = false; // named by the device, not by its input
        std::uint64_t entries = 0;
        TimeBins::Counts kinds{};
        std::optional<std::int32_t> first, last;
    };
    struct Code {
        std::optional<std::string> name;
        std::uint64_t entries = 0;
        std::vector<bool> lanes; // by lane index: whether it logged the code
    };
    struct Mark {
        std::size_t lane;
        std::int32_t time;
        std::size_t kind;
        std::uint64_t entry; // its number among the entries taken, from 0
    };

    // The lane of `name`, added where it is new.
    std::size_t lane(const std::string &name, bool by_device);

    // An entry that was decoded (or read from a capture), in its --json
    // form, of `kind`, its time as the selection has it; its number is the
    // count of entries taken before it.
    void add(const nlohmann::ordered_json &entry, std::size_t lane, std::size_t kind, std::optional<std::int32_t> time);
    void skip() { ++skipped_; }

    std::uint64_t entries() const { return entries_; }
    std::uint64_t skipped() const { return skipped_; }
    std::uint64_t without_time() const { return without_time_; }
    std::optional<std::int32_t> first() const { return first_; }
    std::optional<std::int32_t> last() const { return last_; }
    const std::vector<Lane> &lanes() const { return lanes_; }
    const std::map<std::int32_t, std::uint64_t> &data_types() const { return data_types_; }
    const TimeBins &bins() const { return bins_; }
    // By data type and code.
    const std::map<std::pair<std::int32_t, std::int64_t>, Code> &codes() const { return codes_; }
    // By lane and port.
    const std::map<std::pair<std::size_t, std::int32_t>, std::uint64_t> &ports() const { return ports_; }
    // Empty once there are more entries than max_marks.
    const std::vector<Mark> &marks() const { return marks_; }
    bool dense() const { return dense_; }

private:
    std::uint64_t entries_ = 0;
    std::uint64_t skipped_ = 0;
    std::uint64_t without_time_ = 0;
    std::optional<std::int32_t> first_, last_;
    std::vector<Lane> lanes_;
    std::map<std::string, std::size_t> lane_of_;
    std::map<std::int32_t, std::uint64_t> data_types_;
    TimeBins bins_;
    std::map<std::pair<std::int32_t, std::int64_t>, Code> codes_;
    std::map<std::pair<std::size_t, std::int32_t>, std::uint64_t> ports_;
    std::vector<Mark> marks_;
    bool dense_ = false;
};

} // namespace exlog::view
