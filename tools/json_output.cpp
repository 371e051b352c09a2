#include "json_output.h"

#include <cstdio>

#include "data_types.h"
#include "entry_json.h"

namespace exlog::view {

void JsonOutput::take(const Entry &entry)
{
    const std::string reason = too_short(entry);
    if (!entry.unreadable.empty())
        report_.say(entry.source + ":" + entry.unreadable + "; not decoded", some_not_shown);
    else if (!reason.empty())
        report_.note(where(entry), reason + "; not decoded", some_not_shown);
    else if (kind_of(entry.data_type) == nullptr)
        report_.raise(some_not_shown);
    // Descriptions are bytes; any that are not UTF-8 show as U+FFFD.
    const std::string line =
        entry_json(entry, reason).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

} // namespace exlog::view
