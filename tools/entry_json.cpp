#include "entry_json.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "catalogue.h"
#include "data_types.h"
#include <exceptionlog/platform/error_catalogues.h>
#include "exception_log_record_layout.h"
#include "exception_report_layout.h"
#include <exceptionlog/platform/linecard.h>
#include "record_decoder.h"
#include "utc_text.h"

namespace exlog::view {

namespace {

using nlohmann::ordered_json;

// A catalogue's text as it gives it; null stays null.
ordered_json catalogue_text(const char *text)
{
    return text != nullptr ? ordered_json(text) : ordered_json(nullptr);
}

// A name that the line-card service writes into a buffer of 80 bytes.
std::string line_card_name(std::int32_t (*lookup)(std::int32_t, char *), std::int32_t key)
{
    char name[80] = {};
    lookup(key, name);
    name[sizeof name - 1] = '\0';
    return name;
}

std::string hex_of(const std::vector<unsigned char> &bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 0x0F];
    }
    return text;
}

ordered_json log_record_json(const unsigned char *bytes)
{
    const codec::LogRecordFields f = codec::decode_log_record(bytes);
    const std::int32_t type_index = log_record::error_type_index(f.dev_err_code);
    const std::uint64_t shown_ports = log_record::ports_from_port_bit_map(f.phy_port_layer, f.port_bit_map);
    ordered_json r;
    r["syserr_code"] = f.syserr_code;
    r["syserr_text"] = catalogue_text(syserr2str(f.syserr_code));
    r["dev_id"] = f.dev_id;
    r["dev_name"] = line_card_name(lc_get_dev_name, f.dev_id);
    r["errtype"] = f.errtype;
    r["errtype_text"] = log_record::errtype_text(f.errtype);
    r["dev_err_code"] = f.dev_err_code;
    r["error_type_index"] = type_index;
    r["error_type_text"] = catalogue_text(get_err_type_str(type_index));
    r["dev_err_name"] = catalogue_text(deverrcode_to_str(f.dev_err_code));
    r["phy_port_layer"] = f.phy_port_layer;
    r["phy_port_layer_name"] = line_card_name(lc_get_portphylayer_name, f.phy_port_layer);
    r["port_bit_map"] = codec::log_record_ports(f.port_bit_map);
    r["ports_affected"] = codec::range_list_ports(shown_ports);
    r["dsap"] = f.dsap;
    r["uuid"] = f.uuid;
    r["description"] = f.description;
    r["jiffies"] = f.jiffies;
    r["in_use"] = f.in_use;
    r["time_sec"] = f.time_sec;
    r["time_utc"] = codec::utc_text(f.time_sec);
    r["time_usec"] = f.time_usec;
    r["dev_inst"] = f.dev_inst;
    return r;
}

ordered_json report_json(const unsigned char *bytes)
{
    const codec::ReportFields f = codec::decode_report(bytes);
    ordered_json r;
    r["uuid"] = f.uuid;
    r["dev_id"] = f.dev_id;
    r["dev_name"] = line_card_name(lc_get_dev_name, f.dev_id);
    r["dev_inst"] = f.dev_inst;
    r["exception_type"] = f.exception_type;
    r["exception_type_text"] = report::exception_type_text(f.exception_type);
    r["error_type"] = f.error_type;
    r["error_type_text"] = report::error_type_text(f.error_type);
    r["dev_err_code"] = f.dev_err_code;
    r["syserr_code"] = f.syserr_code;
    r["syserr_text"] = catalogue_text(syserr2str(f.syserr_code));
    r["phy_port_layer"] = f.phy_port_layer;
    r["phy_port_layer_name"] = line_card_name(lc_get_portphylayer_name, f.phy_port_layer);
    r["port_bit_map"] = codec::report_ports(f.port_bit_map);
    r["description"] = f.description;
    r["time_sec"] = f.time_sec;
    r["time_utc"] = codec::utc_text(f.time_sec);
    r["time_usec"] = f.time_usec;
    r["inband_port_bit_map"] = codec::range_list_ports(f.inband_port_bit_map);
    return r;
}

// The members that the writers above derive from the fields.
constexpr std::string_view log_record_derived[] = {
    "syserr_text", "dev_name", "errtype_text", "error_type_index", "error_type_text", "dev_err_name",
    "phy_port_layer_name", "ports_affected", "time_utc",
};
constexpr std::string_view report_derived[] = {
    "dev_name", "exception_type_text", "error_type_text", "syserr_text", "phy_port_layer_name", "time_utc",
};

} // namespace

ordered_json record_json(std::int32_t data_type, const unsigned char *bytes)
{
    return data_type == EXCEPTIONLOG_DATA_TYPE_LOG_RECORD ? log_record_json(bytes) : report_json(bytes);
}

bool is_derived_member(std::int32_t data_type, std::string_view name)
{
    if (data_type == EXCEPTIONLOG_DATA_TYPE_LOG_RECORD)
        return std::find(std::begin(log_record_derived), std::end(log_record_derived), name) !=
               std::end(log_record_derived);
    return std::find(std::begin(report_derived), std::end(report_derived), name) != std::end(report_derived);
}

ordered_json entry_json(const Entry &entry, const std::string &skipped)
{
    ordered_json j;
    j["source"] = entry.source;
    j["entry"] = entry.number;
    if (!entry.unreadable.empty()) {
        j["skipped"] = entry.unreadable;
        return j;
    }
    if (entry.slot) {
        j["slot"] = *entry.slot;
        if (entry.log_number)
            j["log"] = *entry.log_number;
    }
    j["data_type"] = entry.data_type;
    j["stamp"] = {{"sec", entry.stamp.sec}, {"usec", entry.stamp.usec}, {"utc", codec::utc_text(entry.stamp.sec)}};
    const DataKind *kind = kind_of(entry.data_type);
    if (kind == nullptr || !skipped.empty()) {
        if (!skipped.empty())
            j["skipped"] = skipped;
        j["bytes"] = hex_of(entry.bytes);
    } else {
        if (const standin::Catalogue *catalogue = standin::catalogue_in_use(); catalogue != nullptr)
            j["catalogue"] = catalogue->name; // which gave the record's texts
        j["record"] = record_json(entry.data_type, entry.bytes.data());
    }
    return j;
}

} // namespace exlog::view
