/*
 * Gives the JSON form of an entry and of its decoded record. Each object's members are listed
 * once, in templates that write to a sink: JsonTextWriter for text, JsonBuilder for a JSON value,
 * so both forms have the same members in the same order. entry_members writes the outer object and
 * passes a record that can be shown to record_members, which picks the list for its data type. The
 * names of the computed members are kept beside these lists for code that reads the form back.
 */
#include "entry_json.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "catalogue.h"
#include "data_types.h"
#include <exceptionlog/platform/error_catalogues.h>
#include "exception_log_record_layout.h"
#include "exception_report_layout.h"
#include "json_text_writer.h"
#include <exceptionlog/platform/linecard.h>
#include "record_decoder.h"
#include "utc_text.h"

namespace exlog::view {

namespace {

using nlohmann::ordered_json;

// The members as values, for --csv, --summary and the check of a record's
// derived members: the other sink of the member lists below, beside
// JsonTextWriter. A member takes the C++ type that the list gives it, so
// the value holds the same kind of number.
// NOLINTNEXTLINE(bugprone-exception-escape): an empty json member is made without allocating
class JsonBuilder {
public:
    // The root is still null here and becomes an object with its first member.
    void open() { open_.push_back(&root_); }
    void open(std::string_view name)
    {
        ordered_json &object = at(name);
        object = ordered_json::object();
        // The pointer is into the parent, which keeps its members in a vector and may move them
        // when it grows. It stays valid because members go only to the innermost open object, and
        // close() drops the pointer before the parent gets another member.
        open_.push_back(&object);
    }
    void close() { open_.pop_back(); }

    template <class Value>
    void member(std::string_view name, const Value &value)
    {
        at(name) = value;
    }
    // Copies the text, since callers pass views of temporaries such as the result of utc_text.
    void member(std::string_view name, std::string_view text) { at(name) = std::string(text); }
    // A null pointer becomes a JSON null; making a string from it would be undefined.
    void member(std::string_view name, const char *text)
    {
        at(name) = text != nullptr ? ordered_json(text) : ordered_json(nullptr);
    }

    // Moves the value out, so it is the last call on a builder, after each open has been closed.
    ordered_json take() { return std::move(root_); }

private:
    ordered_json &at(std::string_view name) { return (*open_.back())[std::string(name)]; }

    ordered_json root_;
    std::vector<ordered_json *> open_;
};

// A name that the line-card service writes into a buffer of 80 bytes.
struct LineCardName {
    char text[80] = {};
    // The buffer starts as zeros, so a lookup that writes nothing gives an empty name. The last
    // byte is set to zero afterwards, so view() ends inside the buffer, after at most 79
    // characters. The view points into this object and must be used before it is gone.
    LineCardName(std::int32_t (*lookup)(std::int32_t, char *), std::int32_t key)
    {
        lookup(key, text);
        text[sizeof text - 1] = '\0';
    }
    std::string_view view() const { return text; }
};

std::string hex_of(const std::vector<unsigned char> &bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * bytes.size());
    for (unsigned char b : bytes) {
        // High half first: 0x4f gives "4f". The bytes are unsigned, so both indexes stay within 0
        // to 15.
        text += digits[b >> 4];
        text += digits[b & 0x0F];
    }
    return text;
}

// The members of each object of the --json form, in their order, written
// to a sink: JsonTextWriter or JsonBuilder. A catalogue's text is a
// const char *, null where the catalogue has none.

template <class Sink>
void log_record_members(Sink &r, const unsigned char *bytes)
{
    // Decodes from a bare pointer: the caller must have made sure that the whole layout is there.
    const codec::LogRecordFields f = codec::decode_log_record(bytes);
    const std::int32_t type_index = log_record::error_type_index(f.dev_err_code);
    // ports_affected depends on the layer as well as on the map, so it is a derived member, while
    // port_bit_map shows the field by itself.
    const std::uint64_t shown_ports = log_record::ports_from_port_bit_map(f.phy_port_layer, f.port_bit_map);
    r.member("syserr_code", f.syserr_code);
    r.member("syserr_text", syserr2str(f.syserr_code));
    r.member("dev_id", f.dev_id);
    r.member("dev_name", LineCardName(lc_get_dev_name, f.dev_id).view());
    r.member("errtype", f.errtype);
    r.member("errtype_text", log_record::errtype_text(f.errtype));
    r.member("dev_err_code", f.dev_err_code);
    r.member("error_type_index", type_index);
    r.member("error_type_text", get_err_type_str(type_index));
    r.member("dev_err_name", deverrcode_to_str(f.dev_err_code));
    r.member("phy_port_layer", f.phy_port_layer);
    r.member("phy_port_layer_name", LineCardName(lc_get_portphylayer_name, f.phy_port_layer).view());
    r.member("port_bit_map", codec::log_record_ports(f.port_bit_map));
    r.member("ports_affected", codec::range_list_ports(shown_ports));
    r.member("dsap", f.dsap);
    r.member("uuid", f.uuid);
    r.member("description", std::string_view(f.description));
    r.member("jiffies", f.jiffies);
    r.member("in_use", f.in_use);
    r.member("time_sec", f.time_sec);
    r.member("time_utc", std::string_view(codec::utc_text(f.time_sec)));
    r.member("time_usec", f.time_usec);
    r.member("dev_inst", f.dev_inst);
}

template <class Sink>
void report_members(Sink &r, const unsigned char *bytes)
{
    // Here error_type is a field of the record, so only its text is derived; a log record has its
    // type index worked out from dev_err_code.
    const codec::ReportFields f = codec::decode_report(bytes);
    r.member("uuid", f.uuid);
    r.member("dev_id", f.dev_id);
    r.member("dev_name", LineCardName(lc_get_dev_name, f.dev_id).view());
    r.member("dev_inst", f.dev_inst);
    r.member("exception_type", f.exception_type);
    r.member("exception_type_text", report::exception_type_text(f.exception_type));
    r.member("error_type", f.error_type);
    r.member("error_type_text", report::error_type_text(f.error_type));
    r.member("dev_err_code", f.dev_err_code);
    r.member("syserr_code", f.syserr_code);
    r.member("syserr_text", syserr2str(f.syserr_code));
    r.member("phy_port_layer", f.phy_port_layer);
    r.member("phy_port_layer_name", LineCardName(lc_get_portphylayer_name, f.phy_port_layer).view());
    r.member("port_bit_map", codec::report_ports(f.port_bit_map));
    r.member("description", std::string_view(f.description));
    r.member("time_sec", f.time_sec);
    r.member("time_utc", std::string_view(codec::utc_text(f.time_sec)));
    r.member("time_usec", f.time_usec);
    r.member("inband_port_bit_map", codec::range_list_ports(f.inband_port_bit_map));
}

template <class Sink>
void record_members(Sink &r, std::int32_t data_type, const unsigned char *bytes)
{
    // Whatever is not a log record is decoded as a report, so callers must rule out other data
    // types first. entry_members does so with kind_of.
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
    // Nothing else of such an entry can be relied on, so it gets these three members and no data
    // type, which is how it is recognised when read back.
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
    // Raw bytes are written for a type without a layout, and for a record that the caller gives a
    // reason to skip. The size is not checked here: for a record too short to decode, `skipped`
    // must not be empty.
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

// The members that the writers above derive from the fields.
constexpr std::string_view log_record_derived[] = {
    "syserr_text", "dev_name", "errtype_text", "error_type_index", "error_type_text", "dev_err_name",
    "phy_port_layer_name", "ports_affected", "time_utc",
};
// Each name must be written by the list for its data type, because the check of a record looks it
// up there. A computed member that is missing here would be taken for a field of the record when
// read back.
constexpr std::string_view report_derived[] = {
    "dev_name", "exception_type_text", "error_type_text", "syserr_text", "phy_port_layer_name", "time_utc",
};

} // namespace

ordered_json record_json(std::int32_t data_type, const unsigned char *bytes)
{
    JsonBuilder r;
    // record_members writes members only, so the object around them is opened and closed here.
    r.open();
    record_members(r, data_type, bytes);
    r.close();
    return r.take();
}

bool is_derived_member(std::int32_t data_type, std::string_view name)
{
    // As in record_members, any type but the log record counts as a report.
    if (data_type == EXCEPTIONLOG_DATA_TYPE_LOG_RECORD)
        return std::find(std::begin(log_record_derived), std::end(log_record_derived), name) !=
               std::end(log_record_derived);
    return std::find(std::begin(report_derived), std::end(report_derived), name) != std::end(report_derived);
}

ordered_json entry_json(const Entry &entry, const std::string &skipped)
{
    JsonBuilder j;
    entry_members(j, entry, skipped);
    return j.take();
}

void write_entry_json(std::string &out, const Entry &entry, const std::string &skipped)
{
    JsonTextWriter j(out);
    entry_members(j, entry, skipped);
}

} // namespace exlog::view
