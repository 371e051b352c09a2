// Finds the name of a JSON member among the few names that a reader knows.
// Names are a few bytes long and most differ in their length or their
// first byte, so those are tested first and the rest compared in line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace exlog::codec {

constexpr bool same_name(std::string_view name, std::string_view known)
{
    if (name.size() != known.size() || (!name.empty() && name[0] != known[0]))
        return false;
    for (std::size_t i = 1; i < name.size(); ++i)
        if (name[i] != known[i])
            return false;
    return true;
}

// A fixed set of up to 32 names, indexed at compile time: a name is found with
// one probe of a table that a hash of its length and of its first and last
// bytes indexes, and one comparison.
class NameIndex {
public:
    static constexpr std::size_t none = SIZE_MAX;

    // Of names, or of items that have one.
    template <std::size_t N> consteval explicit NameIndex(const std::string_view (&names)[N])
    {
        build(N, [&](std::size_t i) { return names[i]; });
    }
    template <class Item, std::size_t N>
    consteval NameIndex(const Item (&items)[N], std::string_view Item::*name)
    {
        build(N, [&](std::size_t i) { return items[i].*name; });
    }
    template <class Item, std::size_t N>
    consteval NameIndex(const std::array<Item, N> &items, std::string_view Item::*name)
    {
        build(N, [&](std::size_t i) { return items[i].*name; });
    }

    // The index of `name` among the items, or none.
    constexpr std::size_t find(std::string_view name) const
    {
        const Slot &slot = slots_[slot_of(name)];
        return slot.index != none && same_name(name, slot.name) ? slot.index : none;
    }

private:
    struct Slot {
        std::string_view name;
        std::size_t index = none;
    };

    // Tries odd multipliers, from one whose bits are well mixed, until no
    // two names share a slot.
    template <class Name> consteval void build(std::size_t count, Name name)
    {
        if (count > slots_.size() / 2)
            throw "a NameIndex holds at most 32 names";
        for (multiplier_ = 0x9E3779B1U;; multiplier_ += 2) {
            slots_ = {};
            bool clash = false;
            for (std::size_t i = 0; i < count && !clash; ++i) {
                Slot &slot = slots_[slot_of(name(i))];
                clash = slot.index != none;
                slot = {name(i), i};
            }
            if (!clash)
                return;
        }
    }

    constexpr std::size_t slot_of(std::string_view name) const
    {
        const std::uint32_t first = name.empty() ? 0U : static_cast<unsigned char>(name.front());
        const std::uint32_t last = name.empty() ? 0U : static_cast<unsigned char>(name.back());
        const std::uint32_t key = (static_cast<std::uint32_t>(name.size()) & 0xFFU) | first << 8U | last << 16U;
        return (key * multiplier_) >> 26U; // the top 6 of 32 bits
    }

    std::uint32_t multiplier_ = 0;
    std::array<Slot, 64> slots_{};
};

} // namespace exlog::codec
