// The viewer's --json text as it writes it directly against nlohmann's dump
// of the same members, byte for byte, on any bytes: the whole input as one
// string, and the input after its first byte as the record of an entry,
// whose first byte chooses the entry's data type (bits 0 and 1: a log
// record, a report, data type 1029, the input's length), whether it is cut
// short (bit 2) and a slot (bit 3, in use with bit 4). The fuzz platform's
// names and texts vary with the record's codes, null texts among them.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "viewer/entry.h"
#include "viewer/entry_to_json.h"
#include "exceptionlog.h"
#include "fuzz_platform.h"
#include "viewer/json_text_writer.h"

using namespace exlog;
using fuzz::require;
using nlohmann::ordered_json;

namespace {

std::string dumped(const ordered_json &value)
{
    return value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    std::string line;
    view::append_json_string(line, text);
    require(line == dumped(ordered_json(text)), "a string written otherwise than dump writes it");
    if (size == 0)
        return 0;

    const std::uint8_t choice = data[0];
    constexpr std::int32_t types[] = {EXCEPTIONLOG_DATA_TYPE_LOG_RECORD, EXCEPTIONLOG_DATA_TYPE_REPORT, 1029};
    view::Entry entry;
    entry.source = text.substr(1, 12);
    entry.number = size;
    entry.data_type = (choice & 3U) != 3 ? types[choice & 3U] : static_cast<std::int32_t>(size) - 1000;
    entry.stamp = entry_stamp_t{static_cast<std::int32_t>(size * 2654435761U), -static_cast<std::int32_t>(size)};
    entry.bytes.assign(data + 1, data + size);
    // A record's members are decoded from its whole layout: a shorter one
    // is padded with zeros unless it stays cut short, and is skipped then.
    std::string skipped;
    if ((choice & 4U) != 0)
        skipped = "cut short: " + text.substr(1, 20);
    else if (entry.bytes.size() < 340)
        entry.bytes.resize(340);
    entry.size = entry.bytes.size();
    if ((choice & 8U) != 0) {
        entry.slot = choice;
        if ((choice & 16U) != 0)
            entry.log_number = -static_cast<std::int32_t>(size);
    }
    line.clear();
    view::write_entry_json(line, entry, skipped);
    require(line == dumped(view::entry_to_json(entry, skipped)), "an entry written otherwise than dump writes it");
    return 0;
}
