// --html FILE: the entries chosen, as one self-contained HTML page
// (html_page.h) instead of the listing. Each entry is taken into the
// page's counts (page_tally.h) and, among the first or last of its device,
// into the table of records (record_table.h); the page is written at the
// end, to FILE.tmp renamed to FILE once whole (to FILE itself where it is
// a device or a FIFO), or to standard output for "-". Each row opens the record's listing as the plug-in prints it,
// made by the plug-in's own calls with standard output sent to a file for the time of the call; a console capture's
// record, which has no bytes, opens the fields that its text carried. Nothing else goes to standard output.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "viewer/entry_sink.h"
#include "viewer/html_page.h"
#include "viewer/listing.h"
#include "viewer/page_tally.h"
#include "viewer/record_table.h"
#include "viewer/report.h"

namespace exlog::view {

class HtmlReport final : public EntrySink {
public:
    // The most rows of the table of records, for every device together.
    static constexpr std::size_t max_rows = 2000;
    // The most messages of standard error that the page's header repeats.
    static constexpr std::size_t max_messages = 50;

    // Loads the plug-in as the listing does (throws shell::LoadError).
    HtmlReport(Report &report, std::string file, PageFacts facts, const std::string &plugin);

    void take(const Entry &entry) override;
    // Writes the page. A file that cannot be written is reported (status
    // 2) and left as it was; standard output throws WriteError.
    void finish(bool entries_read) override;

    // A message said on standard error, which the page repeats.
    void heard(const std::string &message);

private:
    std::string listing_of(const HeldRow &row);
    void write_to_file();

    Report &report_;
    std::string file_;
    PageFacts facts_;
    Listing listing_;
    PageTally tally_;
    RecordTable table_{max_rows};
};

} // namespace exlog::view
