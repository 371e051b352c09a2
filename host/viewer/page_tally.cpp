/*
 * Folds entries one at a time into running counts. A caller gets an index from lane() and passes
 * it to add(), which updates the totals, time bounds, bins and marks first, then the codes and
 * ports, which need a "record" object.
 */
#include "viewer/page_tally.h"

#include <algorithm>

namespace exlog::view {

std::size_t PageTally::lane(const std::string &name, bool by_device)
{
    // The size is read before the push, so a new name gets the index its lane is about to take; a
    // known name keeps its first `by_device`.
    const auto [at, added] = lane_of_.try_emplace(name, lanes_.size());
    if (added)
        lanes_.push_back({name, by_device, 0, {}, std::nullopt, std::nullopt});
    return at->second;
}

void PageTally::add(const nlohmann::ordered_json &entry, std::size_t lane_index, std::size_t kind,
                    std::optional<std::int32_t> time)
{
    // at() throws on an index that lane() never gave, before any count has changed.
    Lane &into = lanes_.at(lane_index);
    const std::uint64_t number = entries_++;
    ++into.entries;
    ++into.kinds[kind];
    if (const auto type = entry.find("data_type"); type != entry.end() && type->is_number_integer())
        ++data_types_[type->get<std::int32_t>()];
    if (time) {
        first_ = first_ ? std::min(*first_, *time) : *time;
        last_ = last_ ? std::max(*last_, *time) : *time;
        into.first = into.first ? std::min(*into.first, *time) : *time;
        into.last = into.last ? std::max(*into.last, *time) : *time;
        bins_.add(*time, lane_index, kind);
    } else {
        ++without_time_;
    }
    // Entry 1001, timed or not, drops the marks for good.
    if (!dense_ && entries_ > max_marks) {
        dense_ = true;
        marks_.clear();
        marks_.shrink_to_fit();
    }
    if (!dense_ && time)
        marks_.push_back({lane_index, *time, kind, number});

    const auto record = entry.find("record");
    if (record == entry.end() || !record->is_object())
        return;
    if (const auto code = record->find("dev_err_code"); code != record->end() && code->is_number_integer()) {
        const std::int32_t data_type = entry.value("data_type", 0);
        Code &c = codes_[{data_type, code->get<std::int64_t>()}];
        if (c.entries++ == 0)
            if (const auto name = record->find("dev_err_name"); name != record->end() && name->is_string())
                c.name = name->get<std::string>();
        // Grows only as far as needed: lane 2 alone gives size 3, so readers must check the size
        // against lanes().
        if (c.lanes.size() <= lane_index)
            c.lanes.resize(lane_index + 1);
        c.lanes[lane_index] = true;
    }
    // "ports_affected" wins wherever present, even if it is no array.
    const auto list =
        record->contains("ports_affected") ? record->find("ports_affected") : record->find("port_bit_map");
    if (list != record->end() && list->is_array())
        for (const auto &port : *list)
            if (port.is_number_integer())
                ++ports_[{lane_index, port.get<std::int32_t>()}];
}

} // namespace exlog::view
