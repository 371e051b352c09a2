#include "viewer/decoded_outputs.h"

#include <cstdio>
#include <string>

#include "viewer/data_types.h"
#include "viewer/entry_to_json.h"
#include "viewer/json_text_writer.h"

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

} // namespace

nlohmann::ordered_json decoded_entry(const Entry &entry, Report &report)
{
    if (entry.captured)
        return captured_json(*entry.captured);
    return entry_to_json(entry, reason_told(entry, report));
}

void JsonOutput::take(const Entry &entry)
{
    line_.clear();
    if (entry.captured)
        append_captured_json(line_, *entry.captured);
    else
        write_entry_json(line_, entry, reason_told(entry, report_));
    line_ += '\n';
    std::fwrite(line_.data(), 1, line_.size(), stdout);
}

// A capture's entry goes as its --json object, which holds what its text
// carries; any other through the field table, decoded as it is written.
void CsvOutput::take(const Entry &entry)
{
    // What it cannot decode is told before the header that the first row
    // brings (--jobs marks the header where it falls, for the parent to write).
    const std::string reason = entry.captured ? std::string() : reason_told(entry, report_);
    if (header_mark_) {
        header_mark_();
        header_mark_ = nullptr;
    }
    if (entry.captured)
        csv_.write(captured_json(*entry.captured));
    else
        csv_.write(entry, reason);
}

void CsvOutput::mark_once(const std::function<void()> &mark)
{
    header_mark_ = mark;
    csv_ = CsvWriter(stdout, false);
}

void SummaryOutput::take(const Entry &entry)
{
    if (entry.captured)
        summary_.add(captured_json(*entry.captured));
    else
        summary_.add(entry, reason_told(entry, report_));
}

} // namespace exlog::view
