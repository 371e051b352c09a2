#include "json_output.h"

#include <cstdio>

#include "data_types.h"
#include "entry_json.h"

namespace exlog::view {

namespace {

// The entry's --json form, after the report has named it where it cannot
// be decoded.
nlohmann::ordered_json decoded(const Entry &entry, Report &report)
{
    if (entry.captured)
        return *entry.captured;
    const std::string reason = too_short(entry);
    if (!entry.unreadable.empty())
        report.say(entry.source + ":" + entry.unreadable + "; not decoded", some_not_shown);
    else if (!reason.empty())
        report.note(where(entry), reason + "; not decoded", some_not_shown);
    else if (kind_of(entry.data_type) == nullptr)
        report.raise(some_not_shown);
    return entry_json(entry, reason);
}

} // namespace

void JsonOutput::take(const Entry &entry)
{
    // Descriptions are bytes; any that are not UTF-8 show as U+FFFD.
    const std::string line =
        decoded(entry, report_).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

void CsvOutput::take(const Entry &entry)
{
    csv_.write(decoded(entry, report_));
}

void SummaryOutput::take(const Entry &entry)
{
    summary_.add(decoded(entry, report_));
}

} // namespace exlog::view
