/*
 * Builds a JSON object from a captured record by visiting its given bits in slot order; a member
 * not given gets no key, not a null.
 */
#include "capture/captured_fields.h"

namespace exlog::codec {

nlohmann::ordered_json captured_fields_json(const CapturedFields &fields)
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    // The ordered object is a vector underneath: emplace_back skips the duplicate-key search, so
    // names within a layout must be distinct.
    auto &members = object.get_ref<nlohmann::ordered_json::object_t &>();
    members.reserve(static_cast<std::size_t>(std::popcount(fields.given())));
    const std::span<const CapturedSlot> slots = fields.slots();
    for_each_given(fields, [&](std::size_t slot, const auto &value) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(value)>, std::string_view>)
            members.emplace_back(slots[slot].name, std::string(value));
        else
            members.emplace_back(slots[slot].name, value);
    });
    return object;
}

} // namespace exlog::codec
