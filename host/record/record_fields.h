// The fields of the two records, once: for each layout a table of its
// fields in layout order, which is also the order of the viewer's --json
// and of --csv. A row gives the member's name (the layout's name of the
// field, as JSON names it), the member of the fields struct and the field
// of the layout that hold it, its kind, how the listing shows it and a
// console capture reads it back, and the members that --json derives from
// it. The encoder, the decoder, the JSON readers and writer, --csv and the
// capture reader walk these tables instead of naming the fields. Host code
// only; constexpr data, walked at compile time (for_each_field).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "exception_log_record_layout.h"
#include "exception_report_layout.h"

namespace exlog::codec {

// The fields of an exception_log_record, by the layout's names. The
// description holds raw bytes: up to 128, padded with NULs.
struct LogRecordFields {
    std::uint32_t syserr_code = 0;
    std::uint16_t dev_id = 0;
    std::uint8_t errtype = 0;
    std::uint32_t dev_err_code = 0;
    std::uint8_t phy_port_layer = 0;
    std::uint64_t port_bit_map = 0;
    std::int32_t dsap = 0;
    std::int32_t uuid = 0;
    std::string description;
    std::uint32_t jiffies = 0;
    std::uint8_t in_use = 0;
    std::int32_t time_sec = 0;
    std::int32_t time_usec = 0;
    std::uint8_t dev_inst = 0;
};

// The fields of an exception_report. port_bit_map[k] carries ports
// 64k + 1 to 64k + 64, port 64k + 1 at its bit 0. The description holds up
// to 135 raw bytes, padded with NULs.
struct ReportFields {
    std::int32_t uuid = 0;
    std::uint16_t dev_id = 0;
    std::uint16_t dev_inst = 0;
    std::uint8_t exception_type = 0;
    std::uint8_t error_type = 0;
    std::uint8_t dev_err_code = 0;
    std::uint32_t syserr_code = 0;
    std::uint8_t phy_port_layer = 0;
    std::array<std::uint64_t, 8> port_bit_map{};
    std::string description;
    std::int32_t time_sec = 0;
    std::int32_t time_usec = 0;
    std::uint64_t inband_port_bit_map = 0;
};

// The ports that each map holds, and how a message names the map.
struct PortMapRange {
    unsigned first;
    unsigned last;
    const char *name;
};
inline constexpr PortMapRange log_record_port_range{log_record::port_map_shift + 1, 64, "a log record's port map"};
inline constexpr PortMapRange report_port_range{1, 512, "a report's port map"};
inline constexpr PortMapRange range_list_port_range{1, 64, "a 64-port map"};

enum class FieldKind : std::uint8_t {
    integer,  // a number of the field's width and sign, shown in decimal
    code,     // a number of the field's width, shown in hex
    text,     // a C string of at most the field's size
    port_map, // a map of the ports of its PortMapRange
    time_sec, // seconds since 1970, also read as UTC text
    time_usec,
    in_use // a byte, also read as true or false
};

// How a capture of the listing gives a member back: the kind of its line,
// or that another member's line carries it too (along), or not at all.
enum class CaptureLine : std::uint8_t {
    none,           // the listing does not show it
    along,          // read with the line of another member
    decimal,        // "%d" within the field's range
    hex_code,       // "%x(H)": the device error code, and its error type index
    syserr_code,    // "%#x"
    text,           // a name or catalogue text, as it is
    errtype,        // one of the log record's errtype texts
    exception_type, // one of the report's exception type texts
    error_type,     // "SW" or "HW"
    range_ports,    // "1, 3-4": ports 1 to 64, "" for none
    compact_ports,  // "1-3,5": ports 1 to 512, "none" for none
    calendar,       // ctime's text: time_sec and time_utc
    description,    // the first line of a description; the reader takes the rest
    jiffies_line,   // "                    (%ld usecs %X(H) jiffies)": time_usec and jiffies
    usec_line       // ", %ld usec": time_usec
};

// A member's line in the listing: its kind, its label ("" for the lines
// without one) and its place among the record's lines, from 1.
struct Shown {
    CaptureLine line = CaptureLine::none;
    std::string_view label = {};
    std::uint8_t place = 0;
};

// How --json derives a member from its field.
enum class Derivation : std::uint8_t {
    syserr_text,          // the catalogue's text of a system error code
    dev_name,             // the line-card service's name of a device
    errtype_text,         // log_record::errtype_text
    error_type_index,     // log_record::error_type_index
    error_type_index_text, // the catalogue's error type of that index
    dev_err_name,         // the catalogue's name of a device error code
    phy_port_layer_name,  // the line-card service's name of a layer
    ports_affected,       // the ports the listing shows (only layer 3's)
    time_utc,             // utc_text
    exception_type_text,  // report::exception_type_text
    error_type_text       // report::error_type_text
};

struct DerivedMember {
    std::string_view name;
    Derivation how;
    Shown shown;
};

struct DerivedMembers {
    std::array<DerivedMember, 3> items{};
    std::size_t size = 0;
    constexpr const DerivedMember *begin() const { return items.data(); }
    constexpr const DerivedMember *end() const { return items.data() + size; }
};

template <class... D> constexpr DerivedMembers derived(D... members)
{
    return DerivedMembers{{members...}, sizeof...(D)};
}

// One row: Member is the type in the fields struct, LayoutField that of
// the layout (BeField<T>, TextField or BitMapField).
template <class Fields, class Member, class LayoutField> struct Field {
    std::string_view name;
    Member Fields::*member;
    LayoutField layout;
    FieldKind kind;
    Shown shown;
    DerivedMembers derived{};
    const PortMapRange *ports = nullptr; // port_map: the ports it holds
};

template <class Fields, class Member, class LayoutField>
constexpr Field<Fields, Member, LayoutField> field(std::string_view name, Member Fields::*member, LayoutField layout,
                                                   FieldKind kind, Shown shown, DerivedMembers more = {},
                                                   const PortMapRange *ports = nullptr)
{
    return {name, member, layout, kind, shown, more, ports};
}

// The range of an integer field's values.
template <class T> constexpr std::int64_t min_of(BeField<T>)
{
    return std::numeric_limits<T>::min();
}
template <class T> constexpr std::int64_t max_of(BeField<T>)
{
    return static_cast<std::int64_t>(std::numeric_limits<T>::max());
}

namespace fields_detail {
using L = LogRecordFields;
using R = ReportFields;
using C = CaptureLine;
namespace lr = log_record;
namespace rp = report;
using D = Derivation;
using K = FieldKind;
} // namespace fields_detail

inline constexpr auto log_record_table = [] {
    using namespace fields_detail;
    return std::tuple{
        field("syserr_code", &L::syserr_code, lr::syserr_code, K::code, {},
              derived(DerivedMember{"syserr_text", D::syserr_text, {C::text, "Sys Error", 7}})),
        field("dev_id", &L::dev_id, lr::dev_id, K::integer, {C::decimal, "Device Id", 1},
              derived(DerivedMember{"dev_name", D::dev_name, {C::text, "Device Name", 2}})),
        field("errtype", &L::errtype, lr::errtype, K::integer, {},
              derived(DerivedMember{"errtype_text", D::errtype_text, {C::errtype, "Errtype", 8}})),
        field("dev_err_code", &L::dev_err_code, lr::dev_err_code, K::code, {C::hex_code, "Device Error Code", 3},
              derived(DerivedMember{"error_type_index", D::error_type_index, {C::along}},
                      DerivedMember{"error_type_text", D::error_type_index_text, {C::text, "Device Error Type", 4}},
                      DerivedMember{"dev_err_name", D::dev_err_name, {C::text, "Device Error Name", 5}})),
        field("phy_port_layer", &L::phy_port_layer, lr::phy_port_layer, K::integer, {},
              derived(DerivedMember{"phy_port_layer_name", D::phy_port_layer_name, {C::text, "PhyPortLayer", 9}})),
        field("port_bit_map", &L::port_bit_map, lr::port_bit_map, K::port_map, {},
              derived(DerivedMember{"ports_affected", D::ports_affected, {C::range_ports, "Port(s) Affected", 10}}),
              &log_record_port_range),
        field("dsap", &L::dsap, lr::dsap, K::integer, {C::decimal, "DSAP", 12}),
        field("uuid", &L::uuid, lr::uuid, K::integer, {C::decimal, "UUID", 13}),
        field("description", &L::description, lr::description, K::text,
              {C::description, "Error Description", 11}),
        field("jiffies", &L::jiffies, lr::jiffies, K::code, {C::along}),
        field("in_use", &L::in_use, lr::in_use, K::in_use, {}),
        field("time_sec", &L::time_sec, lr::time_sec, K::time_sec, {C::calendar, "Time", 14},
              derived(DerivedMember{"time_utc", D::time_utc, {C::along}})),
        field("time_usec", &L::time_usec, lr::time_usec, K::time_usec, {C::jiffies_line, "", 15}),
        field("dev_inst", &L::dev_inst, lr::dev_inst, K::integer, {C::decimal, "Device Instance", 6}),
    };
}();

inline constexpr auto report_table = [] {
    using namespace fields_detail;
    return std::tuple{
        field("uuid", &R::uuid, rp::uuid, K::integer, {C::decimal, "UUID", 1}),
        field("dev_id", &R::dev_id, rp::dev_id, K::integer, {C::decimal, "Device Id", 2},
              derived(DerivedMember{"dev_name", D::dev_name, {C::text, "Device Name", 3}})),
        field("dev_inst", &R::dev_inst, rp::dev_inst, K::integer, {C::decimal, "Device Inst", 4}),
        field("exception_type", &R::exception_type, rp::exception_type, K::integer, {},
              derived(DerivedMember{"exception_type_text", D::exception_type_text,
                                    {C::exception_type, "Exception Type", 5}})),
        field("error_type", &R::error_type, rp::error_type, K::integer, {},
              derived(DerivedMember{"error_type_text", D::error_type_text, {C::error_type, "Error Type", 6}})),
        field("dev_err_code", &R::dev_err_code, rp::dev_err_code, K::integer, {C::decimal, "Dev Error Code", 7}),
        field("syserr_code", &R::syserr_code, rp::syserr_code, K::code, {C::syserr_code, "Syserr Code", 8},
              derived(DerivedMember{"syserr_text", D::syserr_text, {C::text, "Syserr String", 9}})),
        field("phy_port_layer", &R::phy_port_layer, rp::phy_port_layer, K::integer, {},
              derived(DerivedMember{"phy_port_layer_name", D::phy_port_layer_name, {C::text, "PhyPortLayer", 10}})),
        field("port_bit_map", &R::port_bit_map, rp::port_bit_map, K::port_map,
              {C::compact_ports, "Port(s) Affected", 11}, {}, &report_port_range),
        field("description", &R::description, rp::description, K::text, {C::description, "Error Description", 13}),
        field("time_sec", &R::time_sec, rp::time_sec, K::time_sec, {C::calendar, "Time", 14},
              derived(DerivedMember{"time_utc", D::time_utc, {C::along}})),
        field("time_usec", &R::time_usec, rp::time_usec, K::time_usec, {C::usec_line, "", 15}),
        field("inband_port_bit_map", &R::inband_port_bit_map, rp::inband_port_bit_map, K::port_map,
              {C::range_ports, "Inband port(s)", 12}, {}, &range_list_port_range),
    };
}();

// The table of a fields struct.
template <class Fields> constexpr const auto &table_of()
{
    if constexpr (std::is_same_v<Fields, LogRecordFields>)
        return log_record_table;
    else
        return report_table;
}

template <const auto &Table>
inline constexpr std::size_t field_count = std::tuple_size_v<std::remove_cvref_t<decltype(Table)>>;

// Calls f(row) for each row of the table, in its order.
template <const auto &Table, class F> constexpr void for_each_field(F &&f)
{
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (f(std::get<I>(Table)), ...);
    }(std::make_index_sequence<field_count<Table>>{});
}

// Every member of the --json record object, in its order: a field and then
// the members derived from it.
struct RecordMember {
    std::string_view name;
    Shown shown;
    std::string_view field; // the field it is, or is derived from
    bool is_derived = false;
    std::int64_t min = 0; // a decimal line's range: the field's
    std::int64_t max = 0;
};

template <const auto &Table> constexpr std::size_t member_count()
{
    std::size_t n = 0;
    for_each_field<Table>([&](const auto &row) { n += 1 + row.derived.size; });
    return n;
}

template <const auto &Table> constexpr auto members_of()
{
    std::array<RecordMember, member_count<Table>()> all{};
    std::size_t n = 0;
    for_each_field<Table>([&](const auto &row) {
        RecordMember own{row.name, row.shown, row.name, false};
        if constexpr (requires { min_of(row.layout); })
            if (row.shown.line == CaptureLine::decimal) {
                own.min = min_of(row.layout);
                own.max = max_of(row.layout);
            }
        all[n++] = own;
        for (const DerivedMember &d : row.derived)
            all[n++] = RecordMember{d.name, d.shown, row.name, true};
    });
    return all;
}

inline constexpr auto log_record_members = members_of<log_record_table>();
inline constexpr auto report_members = members_of<report_table>();

// The row of a field by its name, as f(row); false where there is none.
template <const auto &Table, class F> constexpr bool with_field(std::string_view name, F &&f)
{
    bool found = false;
    for_each_field<Table>([&](const auto &row) {
        if (!found && row.name == name) {
            found = true;
            f(row);
        }
    });
    return found;
}

} // namespace exlog::codec
