/*
 * Turns a JSON object back into the fields of a captured record, using the same line shapes that
 * the capture reader uses. Each member name is first matched to the shape of the line that gives
 * it. The layout's keys are then walked in order, and each value present is set at the slot equal
 * to its place in that order. Members taken from a line are checked for type and range, while
 * derived ones are recomputed from a field already set and compared. Failures leave as
 * RecordJsonError with a JSON pointer to the member.
 */
#include "capture/capture_json.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "capture/capture_lines.h"
#include "exception_log_record_layout.h"
#include "text/quoted_text.h"
#include "json/record_from_json.h"
#include "text/utc_text.h"

namespace exlog::codec {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using Pointer = json::json_pointer;
using capture::Kind;
using capture::LineShape;

constexpr std::int64_t uint32_max = std::numeric_limits<std::uint32_t>::max();

// What a member is: the line shape that gives it, and whether it is the
// second member of that line or one derived from the first.
enum class Role { first, jiffies, error_type_index, time_utc };

// A null `shape` means that the layout has no member of that name; callers must test it before
// they use the role.
struct MemberShape {
    const LineShape *shape = nullptr;
    Role role = Role::first;
};

MemberShape shape_of(const capture::Layout &layout, std::string_view name)
{
    // A shape's `key` names only the first member of its line, so the second member or derived one
    // is recognised by the shape's kind together with a fixed name.
    for (const auto lines : {layout.head, layout.tail})
        for (const LineShape &shape : lines) {
            if (name == shape.key)
                return {&shape, Role::first};
            if (shape.kind == Kind::jiffies_line && name == "jiffies")
                return {&shape, Role::jiffies};
            if (shape.kind == Kind::hex_code && name == "error_type_index")
                return {&shape, Role::error_type_index};
            if (shape.kind == Kind::calendar && name == "time_utc")
                return {&shape, Role::time_utc};
        }
    return {};
}

std::string members_of(const capture::Layout &layout)
{
    std::string list;
    for (const char *key : layout.key_order)
        list.append(list.empty() ? "" : ", ").append(key);
    return list;
}

[[noreturn]] void fail(std::string_view name, const std::string &message)
{
    throw RecordJsonError(Pointer{} / std::string(name), message);
}

// Adds the member's name to the place held by an error from `read`, which knows only the value it
// was given.
template <class Read> auto read_member(std::string_view name, const json &value, Read read)
{
    try {
        return read(value);
    } catch (const RecordJsonError &e) {
        throw e.inside(Pointer{} / std::string(name));
    }
}

[[noreturn]] void disagree(std::string_view name, const json &value, const std::string &source,
                           const ordered_json &given)
{
    // The replace handler matters here: with nlohmann's default strict one, `dump` throws on a
    // string that is not valid UTF-8, and that error would take the place of this message.
    fail(name, shown_cut(value.dump(-1, ' ', false, json::error_handler_t::replace), "characters") +
                   " disagrees with " + source + ", which gives " + given.dump());
}

void read_ports(std::string_view name, const json &value, std::int64_t last, std::vector<unsigned> &ports)
{
    if (!value.is_array())
        fail(name, "expected an array of port numbers, got " + kind_of_value(value));
    // Ports start at 1, so a `before` of 0 lets the first one pass. For [3, 3] the second is
    // refused, since 3 <= 3, with the place /name/1.
    std::int64_t before = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const std::int64_t port = read_member(name, value[i], [&](const json &v) {
            try {
                return json_integer(v, 1, last);
            } catch (const RecordJsonError &e) {
                throw e.inside(Pointer{} / i);
            }
        });
        if (port <= before)
            throw RecordJsonError(Pointer{} / std::string(name) / i,
                                  "port " + std::to_string(port) + " after port " + std::to_string(before) +
                                      ": a listing gives ports in increasing order, each once");
        before = port;
        ports.push_back(static_cast<unsigned>(port));
    }
}

// Sets the member at `slot` as the capture reader would have given it.
void read_value(const MemberShape &member, std::string_view name, const json &value, CapturedFields &fields,
                std::size_t slot)
{
    const LineShape &shape = *member.shape;
    const auto integer = [&](std::int64_t min, std::int64_t max) {
        fields.set_number(slot, read_member(name, value, [&](const json &v) { return json_integer(v, min, max); }));
    };
    // This test must come before the switch: the jiffies share the shape of the microseconds'
    // line, whose kind would give them the signed range and refuse values above 2147483647.
    if (member.role == Role::jiffies)
        return integer(0, uint32_max);
    switch (shape.kind) {
    case Kind::decimal:
        return integer(shape.min, shape.max);
    case Kind::hex_code:
    case Kind::syserr_code:
        return integer(0, uint32_max);
    case Kind::calendar:
    case Kind::jiffies_line:
    case Kind::usec_line:
        return integer(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
    case Kind::range_ports:
        return read_ports(name, value, 64, fields.set_ports(slot));
    case Kind::compact_ports:
        return read_ports(name, value, 512, fields.set_ports(slot));
    case Kind::text:
    case Kind::errtype:
    case Kind::exception_type:
    case Kind::error_type:
    case Kind::description:
    case Kind::none:
    case Kind::along:
        break;
    }
    if (!value.is_string())
        fail(name, "expected a text, got " + kind_of_value(value));
    fields.set_text(slot, value.get_ref<const std::string &>());
}

// A derived member: what its source member gives, which must be given too.
// It is kept as the input wrote it: a number that equals the index may be
// one with a fraction part of zero.
void read_derived(const MemberShape &member, std::string_view name, const json &value, CapturedFields &fields,
                  std::size_t slot)
{
    const std::string source(member.shape->key);
    const std::size_t from = member.shape->slot;
    // Relies on the source having been set earlier in the walk over the keys; a source that the
    // record leaves out is an error here, even if the derived value could be right.
    if (!fields.has(from))
        fail(name, std::string(name) + " is derived from " + source + ", which the record does not give");
    if (member.role == Role::error_type_index) {
        const std::int32_t index = log_record::error_type_index(static_cast<std::uint32_t>(fields.number(from)));
        // nlohmann compares numbers by value across its number types, so an index of 5 accepts
        // both 5 and 5.0. The float branch below then keeps 5.0 as a float.
        if (json(index) != value)
            disagree(name, value, source, ordered_json(index));
        if (value.is_number_float())
            fields.set_float(slot, value.get<double>());
        else
            fields.set_number(slot, index);
        return;
    }
    const std::string utc = utc_text(static_cast<std::int32_t>(fields.number(from)));
    if (json(utc) != value)
        disagree(name, value, source, ordered_json(utc));
    fields.set_text(slot, utc);
}

} // namespace

CapturedFields captured_record_from_json(CaptureLayout layout_id, const json &record)
{
    const capture::Layout &layout = capture::layout_of(layout_id);
    if (!record.is_object())
        throw RecordJsonError(Pointer{}, "expected the fields of a " + std::string(layout.title) +
                                             " by name, got " + kind_of_value(record));
    // Names are all checked before a value is read, so an unknown member is reported ahead of a
    // bad value. The loop goes over the underlying map because iterating a json object directly
    // gives values without their names.
    for (const auto &[name, value] : record.get_ref<const json::object_t &>())
        if (shape_of(layout, name).shape == nullptr)
            fail(name, "unknown member " + quote(name) + " (a " + layout.title + " of a console capture carries " +
                           members_of(layout) + ")");
    // In the reader's order a derived member comes after its source.
    CapturedFields fields;
    fields.reset(layout_id);
    // `slot` counts through the whole key order, also past members that the record leaves out, so
    // a field's slot does not depend on which others are present.
    for (std::size_t slot = 0; slot < layout.key_order.size(); ++slot) {
        const char *key = layout.key_order[slot];
        const auto at = record.find(key);
        if (at == record.end())
            continue;
        const MemberShape member = shape_of(layout, key);
        if (member.role == Role::error_type_index || member.role == Role::time_utc)
            read_derived(member, key, *at, fields, slot);
        else
            read_value(member, key, *at, fields, slot);
    }
    return fields;
}

} // namespace exlog::codec
