// The sinks that write the entries' fields as --json gives them
// (entry_to_json.h), straight from the field table: --json, one object per
// entry and line, which the viewer reads back as its input; --csv, a row
// per entry (csv_output.h); --summary, counts of them (summary.h). A console
// capture's entry goes as its --json object. None loads the plug-in. Each
// names on the report an entry that it cannot decode.
#pragma once

#include <string>

#include "viewer/csv_output.h"
#include "viewer/entry_sink.h"
#include "viewer/report.h"
#include "viewer/summary.h"

namespace exlog::view {

// The entry's --json form (a capture's own object), after the report has
// named it where it cannot be decoded.
nlohmann::ordered_json decoded_entry(const Entry &entry, Report &report);

class JsonOutput final : public EntrySink {
public:
    explicit JsonOutput(Report &report) : report_(report) {}
    void take(const Entry &entry) override;
    void finish(bool) override {}

private:
    Report &report_;
    std::string line_; // the entry's line, its room kept from entry to entry
};

class CsvOutput final : public EntrySink {
public:
    CsvOutput(Report &report, bool header) : report_(report), csv_(stdout, header) {}
    void take(const Entry &entry) override;
    void finish(bool) override { csv_.finish(); }
    // A worker's rows come without the header, which the parent writes.
    void mark_once(const std::function<void()> &mark) override;
    void write_once() override { csv_.finish(); }

private:
    Report &report_;
    CsvWriter csv_;
    std::function<void()> header_mark_;
};

class SummaryOutput final : public EntrySink {
public:
    SummaryOutput(Report &report, bool as_json) : report_(report), as_json_(as_json) {}
    void take(const Entry &entry) override;
    void finish(bool) override { summary_.write(stdout, as_json_); }

private:
    Report &report_;
    bool as_json_;
    Summary summary_;
};

} // namespace exlog::view
