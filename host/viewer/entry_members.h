// The members of an entry's --json form, in their order, written to a
// sink: each member as member(name, value), each object between open() and
// close(). The sinks are JsonTextWriter (--json), the builder of
// entry_to_json() and the writers of --csv and --summary, which take the
// members that they need as they come instead of a JSON value. A value has
// the C++ type of its field (an integer of the field's width, a text as a
// string_view, a port list as std::vector<unsigned>); a catalogue's text
// is a const char *, null where the catalogue has none. A string_view may
// not outlive the call that gives it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "standin/catalogue.h"
#include "viewer/data_types.h"
#include "viewer/entry.h"
#include <exceptionlog/platform/error_catalogues.h>
#include "line_card_names.h"
#include "record/record_decoder.h"
#include "record/record_fields.h"
#include "text/utc_text.h"

namespace exlog::view::members {

// A name that the line-card service writes, looked up as the renderers
// look it up.
template <class Key> struct LineCardName {
    char text[80] = {};
    LineCardName(const char *(*lookup)(Key, char *, std::size_t), Key key)
    {
        lookup(key, text, sizeof text);
    }
    std::string_view view() const { return text; }
};

inline std::string hex_of(const std::vector<unsigned char> &bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * bytes.size());
    for (unsigned char b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 0x0F];
    }
    return text;
}

// The members of each object of the --json form, in their order, written
// to a sink: JsonTextWriter or JsonBuilder. A catalogue's text is a
// const char *, null where the catalogue has none.

// A field's own member: a number of its type, a port map as its ports.
template <class Sink, class Row, class Value> void field_member(Sink &r, const Row &row, const Value &value)
{
    if constexpr (std::is_same_v<Value, std::string>)
        r.member(row.name, std::string_view(value));
    else if constexpr (std::is_same_v<Value, std::array<std::uint64_t, 8>>)
        r.member(row.name, codec::report_ports(value));
    else if (row.kind == codec::FieldKind::port_map)
        r.member(row.name, row.ports == &codec::log_record_port_range ? codec::log_record_ports(value)
                                                                      : codec::range_list_ports(value));
    else
        r.member(row.name, value);
}

// A member derived from a field of integer `value` of the record `f`.
template <class Sink, class Fields, class Value>
void derived_member(Sink &r, const codec::DerivedMember &d, Value value, const Fields &f)
{
    using D = codec::Derivation;
    switch (d.how) {
    case D::syserr_text:
        r.member(d.name, syserr2str(value));
        break;
    case D::dev_name:
        r.member(d.name, LineCardName(device_name, static_cast<std::uint16_t>(value)).view());
        break;
    case D::errtype_text:
        r.member(d.name, log_record::errtype_text(static_cast<std::uint8_t>(value)));
        break;
    case D::error_type_index:
        r.member(d.name, log_record::error_type_index(value));
        break;
    case D::error_type_index_text:
        r.member(d.name, get_err_type_str(log_record::error_type_index(value)));
        break;
    case D::dev_err_name:
        r.member(d.name, deverrcode_to_str(value));
        break;
    case D::phy_port_layer_name:
        r.member(d.name, LineCardName(phy_layer_name, static_cast<std::uint8_t>(value)).view());
        break;
    case D::ports_affected:
        r.member(d.name, codec::range_list_ports(log_record::ports_from_port_bit_map(f.phy_port_layer, value)));
        break;
    case D::time_utc:
        r.member(d.name, std::string_view(codec::utc_text(static_cast<std::int32_t>(value))));
        break;
    case D::exception_type_text:
        r.member(d.name, report::exception_type_text(static_cast<std::uint8_t>(value)));
        break;
    case D::error_type_text:
        r.member(d.name, report::error_type_text(static_cast<std::uint8_t>(value)));
        break;
    }
}

// The members of a record: each field of its table, in the table's order,
// followed by those derived from it.
template <class Sink, class Fields> void fields_members(Sink &r, const Fields &f)
{
    codec::for_each_field<codec::table_of<Fields>()>([&](const auto &row) {
        const auto &value = f.*row.member;
        field_member(r, row, value);
        if constexpr (std::is_integral_v<std::remove_cvref_t<decltype(value)>>)
            for (const codec::DerivedMember &d : row.derived)
                derived_member(r, d, value, f);
    });
}

template <class Sink>
void log_record_members(Sink &r, const unsigned char *bytes)
{
    fields_members(r, codec::decode_log_record(bytes));
}

template <class Sink>
void report_members(Sink &r, const unsigned char *bytes)
{
    fields_members(r, codec::decode_report(bytes));
}

template <class Sink>
void record_members(Sink &r, std::int32_t data_type, const unsigned char *bytes)
{
    if (data_type == EXCEPTIONLOG_DATA_TYPE_LOG_RECORD)
        log_record_members(r, bytes);
    else
        report_members(r, bytes);
}

template <class Sink>
void entry_members(Sink &j, const Entry &entry, const std::string &skipped)
{
    j.open();
    j.member("source", std::string_view(entry.source));
    j.member("entry", entry.number);
    if (!entry.device.empty())
        j.member("device", std::string_view(entry.device));
    if (!entry.unreadable.empty()) {
        j.member("skipped", std::string_view(entry.unreadable));
        j.close();
        return;
    }
    if (entry.slot) {
        j.member("slot", *entry.slot);
        if (entry.log_number)
            j.member("log", *entry.log_number);
    }
    j.member("data_type", entry.data_type);
    j.open("stamp");
    j.member("sec", entry.stamp.sec);
    j.member("usec", entry.stamp.usec);
    j.member("utc", std::string_view(codec::utc_text(entry.stamp.sec)));
    j.close();
    const DataKind *kind = kind_of(entry.data_type);
    if (kind == nullptr || !skipped.empty()) {
        if (!skipped.empty())
            j.member("skipped", std::string_view(skipped));
        j.member("bytes", std::string_view(hex_of(entry.bytes)));
    } else {
        if (const standin::Catalogue *catalogue = standin::catalogue_in_use(); catalogue != nullptr)
            j.member("catalogue", std::string_view(catalogue->name)); // which gave the record's texts
        j.open("record");
        record_members(j, entry.data_type, entry.bytes.data());
        j.close();
    }
    j.close();
}

} // namespace exlog::view::members
