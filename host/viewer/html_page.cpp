/*
 * Builds the report as a single HTML document, with its style and script inside, and hands it in
 * pieces to the caller's writer. write_page sets the order: the head, the facts about the run, the
 * four charts, the records and then the script. Attributes tie the parts together: lanes, kinds
 * and codes have the same values in the filters and in the rows, and a mark on the timeline names
 * the id of its row. local_time_text gives the times throughout, in the local zone.
 */
#include "viewer/html_page.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <limits>
#include <map>

#include "viewer/data_types.h"
#include "viewer/entry_kind.h"
#include "viewer/html_charts.h"
#include "viewer/html_markup.h"
#include "viewer/sha256.h"

namespace exlog::view {

namespace {

#include "html_assets.inc"

using namespace page_parts;

// The span comes in its two largest units at most: 200000 s gives "2 days", 5400 s gives "1 h 30
// min" and 45 s gives "45 s".
std::string span_text(const PageTally &tally)
{
    if (!tally.first())
        return "no entry with a time";
    std::string text = local_time_text(*tally.first()) + " to " + local_time_text(*tally.last());
    // Widened before the subtraction, so that the difference of two far times isn't reckoned in a
    // narrower type.
    const std::int64_t seconds = std::int64_t{*tally.last()} - *tally.first();
    if (seconds >= 86400)
        text += " (" + std::to_string(seconds / 86400) + " days)";
    else if (seconds >= 3600)
        text += " (" + std::to_string(seconds / 3600) + " h " + std::to_string(seconds % 3600 / 60) + " min)";
    else
        text += " (" + std::to_string(seconds) + " s)";
    return text;
}

// The policy lets the browser apply the one style and the one script whose hashes it names. The
// hashes are of page_css and page_js as they stand, so both have to go between their tags
// unchanged; a single added space would make the browser refuse them. Style attributes in the
// markup would be refused too, which is why the sections use classes and SVG attributes.
void write_head(Page &page, const PageTally &tally)
{
    page << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src "
         << csp_hash(page_css) << "; script-src " << csp_hash(page_js)
         << "; img-src data:; base-uri 'none'; form-action 'none'\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
            "<meta name=\"generator\" content=\"exceptionlog-view\">\n<title>Exception log report: "
         << count_of(tally.entries(), "entry", "entries") << ", " << count_of(tally.lanes().size(), "device", "devices")
         << "</title>\n<style>" << page_css << "</style>\n</head>\n<body>\n";
}

void write_header(Page &page, const PageTally &tally, const PageFacts &facts)
{
    // Long lists fold away, so that the charts stand near the top.
    constexpr std::size_t unfolded = 6;
    page << "<header>\n<h1>Exception log report</h1>\n<dl class=\"facts\">\n<dt>Inputs</dt><dd>";
    // The same test closes the details element after the list, so the two have to change together.
    // Six inputs stand open, seven fold away.
    if (facts.inputs.size() > unfolded)
        page << "<details><summary>" << count_of(facts.inputs.size(), "input", "inputs") << "</summary>";
    page << "<ul class=\"plain mono\">";
    for (const std::string &input : facts.inputs) {
        page << "<li>";
        page.text(input == "-" ? "standard input" : input) << "</li>";
    }
    page << "</ul>" << (facts.inputs.size() > unfolded ? "</details>" : "") << "</dd>\n<dt>Catalogue</dt><dd>";
    page.text(facts.catalogue) << "</dd>\n<dt>Time zone</dt><dd>";
    page.text(facts.zone) << " (every time on this page)</dd>\n<dt>Span</dt><dd>";
    page.text(span_text(tally)) << "</dd>\n<dt>Entries</dt><dd>" << count_of(tally.entries(), "entry", "entries");
    if (!tally.data_types().empty()) {
        page << ": ";
        bool first = true;
        for (const auto &[data_type, n] : tally.data_types()) {
            const DataKind *kind = kind_of(data_type);
            page << (first ? "" : ", ") << n;
            if (kind != nullptr)
                page << " " << kind->title << (n == 1 ? "" : "s") << " (" << std::to_string(data_type) << ")";
            else
                page << " of data type " << std::to_string(data_type);
            first = false;
        }
    }
    if (tally.without_time() != 0)
        page << "; " << tally.without_time() << " without a time, not on the timeline";
    page << "</dd>\n<dt>Devices</dt><dd>" << count_of(tally.lanes().size(), "lane", "lanes");
    // Lanes that took their name from an input, as no device name was known for them.
    const auto by_input = static_cast<std::uint64_t>(std::count_if(
        tally.lanes().begin(), tally.lanes().end(), [](const PageTally::Lane &l) { return !l.by_device; }));
    if (by_input != 0)
        page << "; " << by_input << " named by " << (by_input == 1 ? "its input" : "their inputs")
             << ", where no device name is known";
    page << "</dd>\n<dt>Skipped</dt><dd>";
    // Messages can come without a skipped entry, so "nothing" needs both counts to be 0.
    if (tally.skipped() == 0 && facts.message_count == 0)
        page << "nothing";
    else {
        page << (tally.skipped() == 0
                     ? "no entry"
                     : count_of(tally.skipped(), "entry", "entries") + " not read, or too short for their layout");
        if (!facts.messages.empty()) {
            const bool folded = facts.messages.size() > unfolded;
            page << (folded ? "<details><summary>" : "; ") << count_of(facts.message_count, "message", "messages")
                 << " on standard error" << (folded ? "</summary>" : ":") << "<ul class=\"plain mono\">";
            for (const std::string &message : facts.messages) {
                page << "<li>";
                page.text(message) << "</li>";
            }
            page << "</ul>";
            // facts.messages may hold fewer than were counted: with 120 counted and 100 held, the
            // line says "and 20 more".
            if (facts.message_count > facts.messages.size())
                page << "<p class=\"note\">and " << (facts.message_count - facts.messages.size()) << " more</p>";
            page << (folded ? "</details>" : "");
        }
    }
    page << "</dd>\n</dl>\n</header>\n";
}

// Writes the filters and the table they work on. A filter's option has the same value as the data
// attribute of the rows it stands for: the lane's index, the code's key or the kind's index.
void write_records(Page &page, const PageTally &tally, const RecordTable &table, const ListingOf &listing_of)
{
    page << "<section id=\"records-section\">\n<h2>Records</h2>\n<p class=\"note\">";
    const std::uint64_t held = table.held();
    // With nothing left out there is no need to explain the share per device.
    if (held == table.offered())
        page << "Every entry: " << count_of(held, "row", "rows") << ".";
    else
        page << "The first and the last " << table.share()
             << " entries of each device: " << count_of(held, "row", "rows") << " of " << table.offered()
             << " entries; " << (table.offered() - held) << " left out.";
    page << " A row opens the record's listing as the plug-in prints it (Enter or a click).</p>\n"
            "<div class=\"filters\" role=\"search\"><label>Device<select id=\"f-lane\"><option value=\"\">all</option>";
    for (std::size_t i = 0; i < tally.lanes().size(); ++i) {
        page << "<option value=\"" << i << "\">";
        page.text(tally.lanes()[i].name) << "</option>";
    }
    page << "</select></label><label>Error code<select id=\"f-code\"><option value=\"\">all</option>";
    for (const auto &[key, code] : tally.codes()) {
        // Has to be built just as RowFacts::code_key is, data type and code in decimal with a
        // colon between, or the filter would match no row.
        page << "<option value=\"" << std::to_string(key.first) + ":" + std::to_string(key.second) << "\">"
             << code_text(key.first, key.second) << " ";
        page.text(code.name.value_or("")) << "</option>";
    }
    page << "</select></label><label>Errtype<select id=\"f-kind\"><option value=\"\">all</option>";
    // Kinds without entries aren't offered, but the others keep their index in the table as value.
    const TimeBins::Counts kinds = all_kinds(tally);
    for (std::size_t k = 0; k < entry_kinds; ++k)
        if (kinds[k] != 0)
            page << "<option value=\"" << k << "\">" << entry_kind_table[k].name << "</option>";
    page
        << "</select></label><label>Text<input id=\"f-text\" type=\"search\" placeholder=\"words in the "
           "record\"></label>"
           "<button id=\"f-clear\" type=\"button\">Show all</button><span id=\"f-count\" "
           "aria-live=\"polite\"></span></div>\n"
           "<table class=\"records\" id=\"records\"><thead><tr><th class=\"n\">#</th><th>Time</th><th>Device</th>"
           "<th>Input</th><th>Line-card device</th><th>Error code</th><th>Errtype</th><th>Description</th></tr></thead>"
           "<tbody>\n";
    // Two table rows per entry: the one with the facts, and after it a hidden one with the
    // listing.
    for (const HeldRow *row : table.rows()) {
        const RowFacts facts = facts_of(row->entry);
        const EntryKind &kind = entry_kind_table[row->kind];
        // The id has the number from 0, which data-row on the timeline names; the first cell shows
        // it from 1.
        page << "<tr class=\"rec\" id=\"r" << row->number << "\" tabindex=\"0\" aria-expanded=\"false\" data-lane=\""
             << row->lane << "\" data-code=\"" << facts.code_key << "\" data-kind=\"" << row->kind
             << "\"><td class=\"n\">" << (row->number + 1) << "</td><td>"
             << (row->time ? local_time_text(*row->time) : "") << "</td><td>";
        page.text(tally.lanes()[row->lane].name) << "</td><td class=\"mono\">";
        page.text(row->entry.place) << "</td><td>";
        page.text(facts.device) << "</td><td>";
        page.text(facts.code) << "</td><td class=\"kind\">";
        swatch(page, row->kind);
        page << " " << kind.name << "</td><td>";
        page.text(facts.description) << "</td></tr>\n<tr class=\"listing\" hidden><td colspan=\"8\"><pre>";
        // The listing is made here for each row and escaped like the other texts from the input.
        // Its cell spans the eight columns of the head, so a new column has to be added to colspan
        // too.
        page.text(listing_of(*row)) << "</pre></td></tr>\n";
    }
    page << "</tbody></table>\n</section>\n";
}

} // namespace

std::string local_time_text(std::int64_t seconds)
{
    // The zone's offset at the time, or at the nearest that 32-bit time
    // holds (a bin's edge may lie beyond), then the calendar of <chrono>,
    // so that a time_t of 32 bits shows the same.
    const auto near = static_cast<std::time_t>(std::clamp<std::int64_t>(
        seconds, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    std::tm tm{};
    // If localtime_r fails, the offset is 0 and the time is shown in UTC.
    const std::int64_t offset = localtime_r(&near, &tm) != nullptr ? tm.tm_gmtoff : 0;
    const std::int64_t local = seconds + offset;
    // Rounding down keeps second within 0..86399 for times before 1970 too: local = -1 gives day
    // -1 and second 86399, which is 1969-12-31 23:59:59. Rounding towards zero would give day 0
    // and second -1.
    const std::int64_t day = floor_div(local, 86400);
    const std::int64_t second = local - day * 86400;
    const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{day}}};
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(second / 3600), static_cast<int>(second / 60 % 60), static_cast<int>(second % 60));
    return text;
}

// table and write have to last through the call: held points to the table's rows, and Page keeps a
// reference to write.
void write_page(const PageTally &tally, const RecordTable &table, const PageFacts &facts, const ListingOf &listing_of,
                const std::function<void(std::string_view)> &write)
{
    // Page hands its text on once a piece of markup brings it to 1 MiB (1 << 20 bytes); its
    // destructor writes nothing.
    Page page(write);
    // Lets the timeline find out by an entry's number whether it has a row to open.
    std::map<std::uint64_t, const HeldRow *> held;
    for (const HeldRow *row : table.rows())
        held.emplace(row->number, row);
    write_head(page, tally);
    write_header(page, tally, facts);
    // Links past the marks, which the keyboard would otherwise step through.
    page << "<nav class=\"noprint\" aria-label=\"Sections\"><a href=\"#timeline\">Timeline</a> "
            "<a href=\"#over-time\">Counts over time</a> <a href=\"#codes\">Device error codes</a> "
            "<a href=\"#ports\">Ports</a> <a href=\"#records-section\">Records</a></nav>\n<main>\n";
    write_timeline(page, tally, held);
    write_counts_over_time(page, tally);
    write_codes(page, tally);
    write_ports(page, tally);
    write_records(page, tally, table, listing_of);
    // The script stands last, so that the elements above it exist when it runs.
    page << "</main>\n<div id=\"tip\" role=\"tooltip\" hidden></div>\n<script>" << page_js
         << "</script>\n</body>\n</html>\n";
    // Hands on what is still gathered; without it the end of the page, or the whole of a short
    // one, would be lost.
    page.flush();
}

} // namespace exlog::view
