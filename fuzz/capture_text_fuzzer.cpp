// The capture reader on any text, split at its line feeds: it gives
// records and problems and nothing else, never holds more than its bound,
// places every problem on a line it was fed, and each record's members are
// the ones its layout names, of their JSON types. The viewer's source of
// captures, given the text in chunks and each entry handed back once read,
// gives the same records and problems as entries and notes where no
// carriage return ends a line otherwise. The
// first byte chooses the time zone (bit 0: one with summer time) and the
// chunks (the other bits), the rest is the text.
#include <cstdlib>
#include <ctime>
#include <set>
#include <vector>
#include <string>
#include <string_view>

#include "viewer/capture_source.h"
#include "capture/capture_text.h"
#include "capture/terminal_line.h"
#include "fuzz_platform.h"
#include "reader_message.h"

using namespace exlog;
using fuzz::require;

namespace {

const std::set<std::string> log_record_members = {
    "syserr_text", "dev_id",   "dev_name", "errtype_text", "dev_err_code", "error_type_index", "error_type_text",
    "dev_err_name", "phy_port_layer_name", "ports_affected", "dsap", "uuid", "description", "jiffies", "time_sec",
    "time_utc", "time_usec", "dev_inst"};
const std::set<std::string> report_members = {
    "uuid", "dev_id", "dev_name", "dev_inst", "exception_type_text", "error_type_text", "dev_err_code",
    "syserr_code", "syserr_text", "phy_port_layer_name", "port_bit_map", "description", "time_sec", "time_utc",
    "time_usec", "inband_port_bit_map"};

std::string text_of(const nlohmann::ordered_json &value)
{
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void check_record(const codec::CaptureRecord &record, std::size_t lines)
{
    require(record.first_line >= 1 && record.first_line <= record.last_line && record.last_line <= lines &&
                (record.partial || record.first_line < record.last_line),
            "a record placed outside the lines fed");
    const nlohmann::ordered_json fields = codec::captured_fields_json(record.fields);
    const std::set<std::string> &members =
        record.layout == codec::CaptureLayout::log_record ? log_record_members : report_members;
    for (const auto &[key, value] : fields.items()) {
        require(members.count(key) == 1, "a member that its layout does not have");
        if (key.ends_with("_text") || key.ends_with("_name") || key == "description" || key == "time_utc")
            require(value.is_string(), "a text member that is not a string");
        else if (key == "ports_affected" || key.ends_with("port_bit_map"))
            require(value.is_array(), "a port list that is not an array");
        else
            require(value.is_number_integer(), "a number member that is not an integer");
    }
    // A record that broke off has the members of the lines it got to.
    if (!record.partial)
        for (const char *always : {"dev_id", "description", "time_usec", "uuid"})
            require(fields.contains(always), "a record without a member that its text always carries");
    if (fields.contains("description"))
        require(fields["description"].get_ref<const std::string &>().size() <=
                    (record.layout == codec::CaptureLayout::log_record ? 128U : 135U),
                "a description longer than its field");
    (void)text_of(fields);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::uint8_t choice = size > 0 ? data[0] : 0;
    setenv("TZ", (choice & 1U) != 0 ? "CET-1CEST,M3.5.0,M10.5.0/3" : "UTC", 1);
    tzset();
    const std::string_view text(reinterpret_cast<const char *>(data) + (size > 0 ? 1 : 0), size > 0 ? size - 1 : 0);

    std::size_t fed = 0;
    std::vector<std::string> events; // "record LINE RECORD" or "note TEXT"
    codec::CaptureReader reader(
        [&](codec::CaptureRecord &&record) {
            check_record(record, fed);
            events.push_back("record " + std::to_string(record.first_line) + " " +
                             text_of(codec::captured_fields_json(record.fields)));
        },
        [&](codec::CaptureProblem &&problem) {
            require(problem.line >= 1 && problem.line <= fed && problem.column >= 1,
                    "a problem placed outside the lines fed");
            require(fuzz::is_one_short_line(problem.text()), "a problem that is not one short line");
            events.push_back("note " + problem.text());
        });
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        reader.feed(text.substr(at, end - at), ++fed);
        require(reader.held_bytes() <= codec::CaptureReader::max_held_bytes, "the reader holds more than its bound");
        at = end + 1;
    }
    reader.finish();
    require(reader.held_bytes() == 0, "the reader holds lines after the end of the input");

    codec::MemorySource source(text, std::size_t{1} + (choice >> 1U));
    view::CaptureEntries entries(source, "f");
    std::vector<std::string> given;
    std::size_t number = 0;
    for (view::CaptureItem item; entries.next(item);) {
        if (item.is_note) {
            require(item.note.starts_with("f:") && fuzz::is_one_short_line(item.note), "a note that is not one line");
            given.push_back("note " + item.note.substr(2));
            continue;
        }
        require(item.entry.number == ++number, "entries not counted from 1");
        given.push_back("record " + std::to_string(item.entry.line) + " " +
                        text_of(codec::captured_fields_json(item.entry.record)));
        entries.recycle(std::move(item.entry)); // the next entry is built in its room
    }
    // Where a carriage return stands only before a line feed, at the end of
    // a line, both split the text into the same lines.
    // The viewer's source shows each line as a terminal would: the two are
    // the same where no line needs that or is a pager's prompt.
    bool same_lines = true;
    for (std::size_t at = text.find('\r'); at != std::string_view::npos && same_lines; at = text.find('\r', at + 1))
        same_lines = at + 1 < text.size() && text[at + 1] == '\n';
    for (std::size_t at = 0; at < text.size() && same_lines;) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(at, end - at);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        same_lines = !codec::needs_rendering(line) && !codec::is_pager_prompt(line);
        at = end + 1;
    }
    if (same_lines)
        require(given == events, "the viewer's source of captures differs from the reader");
    return 0;
}
