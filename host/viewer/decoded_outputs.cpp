#include "viewer/decoded_outputs.h"

#include <cstdio>
#include <string>

#include "viewer/data_types.h"
#include "viewer/entry_to_json.h"

namespace exlog::view {

namespace {

// Why the entry cannot be decoded, or nothing; the report names it where
// it cannot.
std::string reason_told(const Entry &entry, Report &report)
{
    std::string reason = too_short(entry);
    if (!entry.unreadable.empty())
        report.say(entry.source + ":" + entry.unreadable + "; not decoded", some_not_shown);
    else if (!reason.empty())
        report.note(where(entry), reason + "; not decoded", some_not_shown);
    else if (kind_of(entry.data_type) == nullptr)
        report.raise(some_not_shown);
    return reason;
}

// The entry's --json form, after the report has named it where it cannot
// be decoded.
nlohmann::ordered_json decoded(const Entry &entry, Report &report)
{
    if (entry.captured)
        return *entry.captured;
    return entry_to_json(entry, reason_told(entry, report));
}

} // namespace

void JsonOutput::take(const Entry &entry)
{
    line_.clear();
    if (entry.captured)
        line_ = entry.captured->dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    else
        write_entry_json(line_, entry, reason_told(entry, report_));
    line_ += '\n';
    std::fwrite(line_.data(), 1, line_.size(), stdout);
}

void CsvOutput::take(const Entry &entry)
{
    const nlohmann::ordered_json json = decoded(entry, report_);
    if (header_mark_) {
        header_mark_();
        header_mark_ = nullptr;
    }
    csv_.write(json);
}

void CsvOutput::mark_once(const std::function<void()> &mark)
{
    header_mark_ = mark;
    csv_ = CsvWriter(stdout, false);
}

void SummaryOutput::take(const Entry &entry)
{
    // As for a capture itself: its text lacks the codes that it counts by.
    if (entry.captured) {
        report_.note(entry.place, "a console capture's record: --summary counts decoded records by their codes, "
                                  "which its text does not all carry; not counted",
                     some_not_shown);
        return;
    }
    summary_.add(decoded(entry, report_));
}

} // namespace exlog::view
