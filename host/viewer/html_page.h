// The HTML page of --html: one file that holds its styles, its script and
// its charts (inline SVG drawn here), under a Content-Security-Policy that
// lets it load nothing and run only its own style and script (by their
// hashes). It shows, from a PageTally and a RecordTable: a header (inputs,
// catalogue, time zone, span, counts, what was skipped), the charts
// (html_charts.h), and the table of records, each row opening the record's
// listing. Every chart has its numbers in a table beside it; every text
// from an input goes through html_text.h (html_markup.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/page_tally.h"
#include "viewer/record_table.h"

namespace exlog::view {

struct PageFacts {
    std::vector<std::string> inputs; // as given; "-" is standard input
    std::string catalogue;
    std::string zone; // as the listing's first line names it
    std::vector<std::string> messages; // the first of those said on standard error
    std::uint64_t message_count = 0;
};

// The text that opens under a row: the record's listing.
using ListingOf = std::function<std::string(const HeldRow &)>;

// The page, a piece at a time to `write`.
void write_page(const PageTally &tally, const RecordTable &table, const PageFacts &facts, const ListingOf &listing_of,
                const std::function<void(std::string_view)> &write);

// A time in the process's time zone, "2024-03-14 09:26:53".
std::string local_time_text(std::int64_t seconds);

} // namespace exlog::view
