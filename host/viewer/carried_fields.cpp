/*
 * Decodes a record's raw bytes and builds the JSON members that a printed capture of it can be
 * compared with. Both builders pass codes through the platform's lookups and cut and trim the
 * texts they get, so that differences print cannot show do not count. Time takes a separate path:
 * the seconds are left out where the local calendar text fits more than one instant.
 */
#include "viewer/carried_fields.h"

#include <climits>
#include <cstring>
#include <ctime>

#include "exception_log_record_layout.h"
#include "exception_report_layout.h"
#include <exceptionlog/platform/error_catalogues.h>
#include <exceptionlog/platform/linecard.h>
#include "record/record_decoder.h"
#include "text/utc_text.h"

namespace exlog::view {

namespace {

using nlohmann::ordered_json;

// ctime's text of the process's zone, without its line feed.
std::string calendar(std::int64_t seconds)
{
    const std::time_t when = static_cast<std::time_t>(seconds);
    std::tm local{};
    char text[32] = {};
    // A failed conversion gives "?", so two instants that both fail compare equal in shown_twice
    // and the time is left out.
    if (localtime_r(&when, &local) == nullptr || std::strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y", &local) == 0)
        return "?";
    return text;
}

std::string without_trailing_blanks(std::string text)
{
    // For an empty or all-blank text the search gives npos, and npos + 1 wraps to 0, which erases
    // everything.
    text.erase(text.find_last_not_of(" \t\r") + 1);
    return text;
}

// A line-card name as a renderer asks for it, into a buffer of its size.
std::string name_of(std::int32_t (*lookup)(std::int32_t, char *), std::int32_t key, std::size_t capacity)
{
    // The capacity must lie between 1 and 256; zeroing first makes the name empty if the lookup
    // writes nothing.
    char name[256];
    std::memset(name, 0, capacity);
    lookup(key, name);
    name[capacity - 1] = '\0';
    return without_trailing_blanks(name);
}

// A catalogue text as a renderer prints it: at most `max_chars`, a null
// one as the empty text.
std::string text_of(const char *text, std::size_t max_chars = std::string::npos)
{
    if (text == nullptr)
        return "";
    // The cut comes before the trim, so blanks that the cut leaves at the end go too.
    return without_trailing_blanks(std::string(text, strnlen(text, max_chars)));
}

void add_time(ordered_json &j, std::int32_t seconds)
{
    if (shown_twice(seconds))
        return;
    j["time_sec"] = seconds;
    j["time_utc"] = codec::utc_text(seconds);
}

} // namespace

bool shown_twice(std::int32_t seconds)
{
    // Widened to 64 bits so that an hour either way cannot overflow. When clocks go from UTC+2 to
    // UTC+1 at 01:00 UTC, 00:30 and 01:30 UTC both read 02:30, so each finds the other.
    const std::int64_t s = seconds;
    return (s - 3600 >= INT32_MIN && calendar(s - 3600) == calendar(s)) ||
           (s + 3600 <= INT32_MAX && calendar(s + 3600) == calendar(s));
}

std::string carried_description(std::string text, bool final_line_feed_dropped)
{
    // At most one line feed goes: "up \n\n" becomes "up \n" here, then "up\n" after the loop trims
    // each line.
    if (final_line_feed_dropped && !text.empty() && text.back() == '\n')
        text.pop_back();
    std::string carried;
    for (std::size_t at = 0;;) {
        const std::size_t end = text.find('\n', at);
        carried += without_trailing_blanks(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos)
            return carried;
        carried += '\n';
        at = end + 1;
    }
}

ordered_json carried_log_record(const unsigned char *bytes)
{
    const codec::LogRecordFields f = codec::decode_log_record(bytes);
    const std::int32_t index = log_record::error_type_index(f.dev_err_code);
    ordered_json j;
    j["syserr_text"] = text_of(syserr2str(f.syserr_code));
    j["dev_id"] = f.dev_id;
    j["dev_name"] = name_of(lc_get_dev_name, f.dev_id, 80);
    j["errtype_text"] = log_record::errtype_text(f.errtype);
    j["dev_err_code"] = f.dev_err_code;
    j["error_type_index"] = index;
    j["error_type_text"] = text_of(get_err_type_str(index), 31);
    j["dev_err_name"] = text_of(deverrcode_to_str(f.dev_err_code), 127);
    j["phy_port_layer_name"] = name_of(lc_get_portphylayer_name, f.phy_port_layer, 80);
    // The bit map is read together with the port layer, so both must come from the same record.
    j["ports_affected"] =
        codec::range_list_ports(log_record::ports_from_port_bit_map(f.phy_port_layer, f.port_bit_map));
    j["dsap"] = f.dsap;
    j["uuid"] = f.uuid;
    j["description"] = carried_description(f.description, true);
    j["jiffies"] = f.jiffies;
    add_time(j, f.time_sec);
    j["time_usec"] = f.time_usec;
    j["dev_inst"] = f.dev_inst;
    return j;
}

ordered_json carried_report(const unsigned char *bytes)
{
    const codec::ReportFields f = codec::decode_report(bytes);
    ordered_json j;
    j["uuid"] = f.uuid;
    j["dev_id"] = f.dev_id;
    j["dev_name"] = name_of(lc_get_dev_name, f.dev_id, 256);
    j["dev_inst"] = f.dev_inst;
    j["exception_type_text"] = report::exception_type_text(f.exception_type);
    j["error_type_text"] = report::error_type_text(f.error_type);
    j["dev_err_code"] = f.dev_err_code;
    j["syserr_code"] = f.syserr_code;
    j["syserr_text"] = text_of(syserr2str(f.syserr_code));
    j["phy_port_layer_name"] = name_of(lc_get_portphylayer_name, f.phy_port_layer, 256);
    j["port_bit_map"] = codec::report_ports(f.port_bit_map);
    // Unlike a log record's, a report's final line feed is kept.
    j["description"] = carried_description(f.description, false);
    add_time(j, f.time_sec);
    j["time_usec"] = f.time_usec;
    j["inband_port_bit_map"] = codec::range_list_ports(f.inband_port_bit_map);
    return j;
}

} // namespace exlog::view
