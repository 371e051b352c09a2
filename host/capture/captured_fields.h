// The members of a record read from a console capture (capture_text.h), in
// a flat form: for each member of its layout, in the order of the viewer's
// --json (the layout's key_order), whether the text gave it and its value,
// held by the member's kind: a number, a text or a port list. The kinds and
// the places are constexpr data, found from the tables of record_fields.h
// as the reader's lines are. Texts and lists keep their room from record to
// record: a record read into the members of one before allocates nothing
// for them. Host code only.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "record/record_fields.h"

namespace exlog::codec {

enum class CaptureLayout {
    log_record, // data type 1027: display_one_exception_log's lines
    report      // data type 1028: display_one_exception_report's lines
};

// How a member's value is held, and which JSON number it is.
enum class CapturedKind : std::uint8_t {
    integer, // a signed number: a decimal, a time, error_type_index
    code,    // an unsigned number of 32 bits: a code, jiffies
    text,
    ports // the ports of a port list, in increasing order
};

struct CapturedSlot {
    const char *name;
    CapturedKind kind;
    std::uint8_t index; // its place among the members held as its kind is
};

namespace captured_detail {

// The kind of a member that the listing shows (CaptureLine), or that comes
// with another member's line.
constexpr CapturedKind kind_of(const RecordMember &member)
{
    switch (member.shown.line) {
    case CaptureLine::hex_code:
    case CaptureLine::syserr_code:
        return CapturedKind::code;
    case CaptureLine::text:
    case CaptureLine::errtype:
    case CaptureLine::exception_type:
    case CaptureLine::error_type:
    case CaptureLine::description:
        return CapturedKind::text;
    case CaptureLine::range_ports:
    case CaptureLine::compact_ports:
        return CapturedKind::ports;
    case CaptureLine::along:
        return member.name == "time_utc" ? CapturedKind::text
               : member.name == "jiffies" ? CapturedKind::code
                                          : CapturedKind::integer;
    default:
        return CapturedKind::integer;
    }
}

constexpr bool is_number(CapturedKind kind)
{
    return kind == CapturedKind::integer || kind == CapturedKind::code;
}

// Which store holds a kind: numbers, texts, port lists.
constexpr int store_of(CapturedKind kind)
{
    return is_number(kind) ? 0 : kind == CapturedKind::text ? 1 : 2;
}

// The members that a capture gives, in the order of --json.
template <const auto &Members> constexpr auto slots_of()
{
    constexpr std::size_t count = static_cast<std::size_t>(std::count_if(
        Members.begin(), Members.end(), [](const RecordMember &m) { return m.shown.line != CaptureLine::none; }));
    std::array<CapturedSlot, count> slots{};
    std::array<std::uint8_t, 3> held{};
    std::size_t n = 0;
    for (const RecordMember &m : Members)
        if (m.shown.line != CaptureLine::none) {
            const CapturedKind kind = kind_of(m);
            slots[n++] = CapturedSlot{m.name.data(), kind, held[static_cast<std::size_t>(store_of(kind))]++};
        }
    return slots;
}

template <std::size_t N> constexpr std::size_t held_of(const std::array<CapturedSlot, N> &slots, int store)
{
    return static_cast<std::size_t>(
        std::count_if(slots.begin(), slots.end(), [store](const CapturedSlot &s) { return store_of(s.kind) == store; }));
}

} // namespace captured_detail

inline constexpr auto log_record_slots = captured_detail::slots_of<log_record_members>();
inline constexpr auto report_slots = captured_detail::slots_of<report_members>();
static_assert(log_record_slots.size() <= 64 && report_slots.size() <= 64, "a bit of CapturedFields::given each");

// The members of a layout in the order of --json.
constexpr std::span<const CapturedSlot> captured_slots(CaptureLayout layout)
{
    return layout == CaptureLayout::log_record ? std::span<const CapturedSlot>(log_record_slots)
                                               : std::span<const CapturedSlot>(report_slots);
}

class CapturedFields {
public:
    static constexpr std::size_t max_numbers = std::max(captured_detail::held_of(log_record_slots, 0),
                                                        captured_detail::held_of(report_slots, 0));
    static constexpr std::size_t max_texts = std::max(captured_detail::held_of(log_record_slots, 1),
                                                      captured_detail::held_of(report_slots, 1));
    static constexpr std::size_t max_port_lists = std::max(captured_detail::held_of(log_record_slots, 2),
                                                           captured_detail::held_of(report_slots, 2));

    CapturedFields() = default;
    CapturedFields(const CapturedFields &other)
        : layout_(other.layout_), given_(other.given_), floats_(other.floats_),
          values_(other.values_ ? std::make_unique<Values>(*other.values_) : nullptr)
    {
    }
    CapturedFields &operator=(const CapturedFields &other)
    {
        if (this != &other)
            *this = CapturedFields(other);
        return *this;
    }
    // The values go along; what is moved from has none given.
    CapturedFields(CapturedFields &&other) noexcept
        : layout_(other.layout_), given_(std::exchange(other.given_, 0)), floats_(std::exchange(other.floats_, 0)),
          values_(std::move(other.values_))
    {
    }
    CapturedFields &operator=(CapturedFields &&other) noexcept
    {
        layout_ = other.layout_;
        given_ = std::exchange(other.given_, 0);
        floats_ = std::exchange(other.floats_, 0);
        values_ = std::move(other.values_);
        return *this;
    }
    ~CapturedFields() = default;

    // Members of `layout`, none given; the room of texts and lists is kept.
    void reset(CaptureLayout layout)
    {
        layout_ = layout;
        given_ = 0;
        floats_ = 0;
    }

    CaptureLayout layout() const { return layout_; }
    std::span<const CapturedSlot> slots() const { return captured_slots(layout_); }
    // Bit i for the member slots()[i] that the text gave.
    std::uint64_t given() const { return given_; }
    bool has(std::size_t slot) const { return (given_ >> slot & 1) != 0; }

    // Each sets the member at `slot` (its kind's) and marks it given.
    void set_number(std::size_t slot, std::int64_t value)
    {
        values().numbers[held_at(slot, 0)] = value;
        floats_ &= ~bit(slot);
    }
    // A number that a JSON input gave as a floating-point one (equal to
    // its integer): written back as that input's number was.
    void set_float(std::size_t slot, double value)
    {
        values().numbers[held_at(slot, 0)] = std::bit_cast<std::int64_t>(value);
        floats_ |= bit(slot);
    }
    // The text emptied, to be written in its room.
    std::string &set_text(std::size_t slot)
    {
        std::string &room = values().texts[held_at(slot, 1)];
        room.clear();
        return room;
    }
    void set_text(std::size_t slot, std::string_view value) { set_text(slot).assign(value); }
    // The list emptied, to be filled in its room.
    std::vector<unsigned> &set_ports(std::size_t slot)
    {
        std::vector<unsigned> &room = values().port_lists[held_at(slot, 2)];
        room.clear();
        return room;
    }

    // The member at `slot` marked not given; a slot past the layout's
    // members (a line without a second member) is none.
    void forget(std::size_t slot)
    {
        if (slot < slots().size())
            given_ &= ~bit(slot);
    }

    // A given member's value; the slot is of the kind asked for.
    std::int64_t number(std::size_t slot) const { return values_->numbers[index(slot)]; }
    bool is_float(std::size_t slot) const { return (floats_ >> slot & 1) != 0; }
    double float_number(std::size_t slot) const { return std::bit_cast<double>(values_->numbers[index(slot)]); }
    const std::string &text(std::size_t slot) const { return values_->texts[index(slot)]; }
    const std::vector<unsigned> &ports(std::size_t slot) const { return values_->port_lists[index(slot)]; }

private:
    static std::uint64_t bit(std::size_t slot) { return std::uint64_t{1} << slot; }
    std::size_t index(std::size_t slot) const { return slots()[slot].index; }
    // The place of a slot's value in its kind's store, the slot marked
    // given. A slot of another kind than the store's is a fault of the
    // caller.
    std::size_t held_at(std::size_t slot, int store)
    {
        const CapturedSlot &s = slots()[slot];
        if (captured_detail::store_of(s.kind) != store)
            throw std::logic_error(std::string("the captured member ") + s.name + " is not of that kind");
        given_ |= bit(slot);
        return s.index;
    }

    // The values, in one block made when the first member is set: handing
    // a record on moves a pointer, and the block with the room of its texts
    // goes from record to record.
    struct Values {
        std::array<std::int64_t, max_numbers> numbers{};
        std::array<std::string, max_texts> texts;
        std::array<std::vector<unsigned>, max_port_lists> port_lists;
    };
    Values &values()
    {
        if (!values_)
            values_ = std::make_unique<Values>();
        return *values_;
    }

    CaptureLayout layout_ = CaptureLayout::log_record;
    std::uint64_t given_ = 0;
    std::uint64_t floats_ = 0;
    std::unique_ptr<Values> values_;
};

// Calls for each member given, in the order of --json, with its place in
// slots() and its value, one of on(slot, std::int64_t), on(slot,
// std::uint64_t) for a code, on(slot, double) for a float, on(slot,
// std::string_view), on(slot, const std::vector<unsigned> &).
template <class On> void for_each_given(const CapturedFields &fields, On &&on)
{
    const std::span<const CapturedSlot> slots = fields.slots();
    for (std::uint64_t left = fields.given(); left != 0; left &= left - 1) {
        const auto slot = static_cast<std::size_t>(std::countr_zero(left));
        switch (slots[slot].kind) {
        case CapturedKind::integer:
        case CapturedKind::code:
            if (fields.is_float(slot))
                on(slot, fields.float_number(slot));
            else if (slots[slot].kind == CapturedKind::code)
                on(slot, static_cast<std::uint64_t>(fields.number(slot)));
            else
                on(slot, fields.number(slot));
            break;
        case CapturedKind::text:
            on(slot, std::string_view(fields.text(slot)));
            break;
        case CapturedKind::ports:
            on(slot, fields.ports(slot));
            break;
        }
    }
}

// The members given as a JSON object, in the order of --json: numbers as
// the reader gives them (codes unsigned), ports as arrays of unsigned.
nlohmann::ordered_json captured_fields_json(const CapturedFields &fields);

} // namespace exlog::codec
