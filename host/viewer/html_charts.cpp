/*
 * Writes four sections of the page as SVG and tables, from the counts of a PageTally. The timeline
 * and the counts over time turn times into horizontal positions through Axis, and write_ticks adds
 * their scale. The timeline and the heat map pass their lanes through busiest, so that a great
 * number of devices doesn't swell the page. Lanes and kinds go about as indexes into tally.lanes()
 * and entry_kind_table. A section without data closes itself after a note and returns, which also
 * keeps empty totals out of the divisions further down.
 */
#include "viewer/html_charts.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "viewer/entry_kind.h"
#include "viewer/html_page.h"

namespace exlog::view::page_parts {

namespace {

void write_legend(Page &page, const TimeBins::Counts &kinds)
{
    page << "<ul class=\"legend\">";
    for (std::size_t k = 0; k < entry_kinds; ++k) {
        if (kinds[k] == 0)
            continue;
        page << "<li>";
        swatch(page, k);
        page << entry_kind_table[k].name << " (" << entry_kind_table[k].letter << "): " << kinds[k] << "</li>";
    }
    page << "</ul>\n";
}

// The geometry of the timeline and the chart of counts: times across.
struct Axis {
    // In units of the SVG's viewBox: 210 on the left are kept for the lane names, and 210 + 960 =
    // 1170 leaves 20 free of the chart's 1190.
    double left = 210, width = 960;
    std::int64_t from = 0, to = 1;
    // Maps the span from..to linearly onto left..left + width. Without a span it gives the middle,
    // 210 + 480 = 690 by default, where the formula would divide by zero.
    double x(double t) const
    {
        return to == from ? left + width / 2
                          : left + (t - static_cast<double>(from)) / static_cast<double>(to - from) * width;
    }
};

// Five lines from edge to edge, with the local time above them: from 0 to 3600 they stand at 0,
// 900, 1800, 2700 and 3600. The outer labels are anchored inwards, so that they don't run over the
// ends of the axis.
void write_ticks(Page &page, const Axis &axis, double top, double bottom)
{
    constexpr int ticks = 5;
    for (int i = 0; i < ticks; ++i) {
        // Reckoned in double, as a quarter of the span need not be a whole second; the label
        // rounds down.
        const double t = static_cast<double>(axis.from) + static_cast<double>(axis.to - axis.from) * i / (ticks - 1);
        const double x = axis.x(t);
        page << "<line class=\"axis\" x1=\"" << number(x) << "\" y1=\"" << number(top) << "\" x2=\"" << number(x)
             << "\" y2=\"" << number(bottom) << "\"/><text x=\"" << number(x) << "\" y=\"" << number(top - 6)
             << "\" text-anchor=\""
             << (i == 0           ? "start"
                 : i == ticks - 1 ? "end"
                                  : "middle")
             << "\">" << local_time_text(static_cast<std::int64_t>(std::floor(t))) << "</text>";
        // Without a span the five lines would fall on one spot, so the first is enough.
        if (axis.to == axis.from)
            break;
    }
}


// The lanes that a chart draws: all of them, or the `most` with the most
// entries, in their order.
constexpr std::size_t most_lanes_drawn = 200;

// Lanes without entries are left out even when there is room. The cut sorts by count, with ties
// going to the lower index as the sort is stable, and then puts what is left back in index order:
// of the counts 5, 0, 9, 7 with most = 2, the lanes 0, 2, 3 become 2, 3, 0 and then 2, 3.
std::vector<std::size_t> busiest(const std::vector<std::uint64_t> &entries, std::size_t most)
{
    std::vector<std::size_t> lanes;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i] != 0)
            lanes.push_back(i);
    if (lanes.size() > most) {
        std::stable_sort(lanes.begin(), lanes.end(),
                         [&](std::size_t a, std::size_t b) { return entries[a] > entries[b]; });
        lanes.resize(most);
        std::sort(lanes.begin(), lanes.end());
    }
    return lanes;
}

} // namespace

// Draws a dense tally as a bar per bin and a sparse one as a mark per entry, on the same lanes,
// and then writes the table, which has the lanes that the drawing leaves out too.
void write_timeline(Page &page, const PageTally &tally, const std::map<std::uint64_t, const HeldRow *> &held)
{
    page << "<section id=\"timeline\">\n<h2>Timeline</h2>\n";
    if (tally.bins().empty()) {
        page << "<p class=\"note\">No entry has a time.</p>\n</section>\n";
        return;
    }
    const std::size_t lanes = tally.lanes().size();
    // Counted from the bins and not taken from Lane::entries, since an entry without a time has no
    // place on the chart. A lane without a timed entry stays at 0, and busiest drops it.
    std::vector<std::uint64_t> timed(lanes, 0);
    for (const TimeBins::Bin &bin : tally.bins().merged(TimeBins::max_bins).cells)
        for (const std::uint64_t c : bin.counts)
            timed[bin.lane] += c;
    const std::vector<std::size_t> drawn = busiest(timed, most_lanes_drawn);
    // Bars about 12 px wide at least, and not too many in all.
    const std::size_t most_bins = std::clamp<std::size_t>(8000 / std::max<std::size_t>(drawn.size(), 1), 10, 80);
    // Up to 100 lanes ask for 80 bins, 960 / 80 = 12 px each; 200 lanes ask for 8000 / 200 = 40,
    // of 24 px. The lower limit of 10 isn't reached while most_lanes_drawn is 200. The pointers in
    // cells refer into merged, so it has to outlive them.
    const TimeBins::Merged merged = tally.bins().merged(most_bins);
    Axis axis;
    if (tally.dense()) {
        // The axis runs to the far edge of the last bin and not to the last entry, so that the
        // last bar fits: 24 bins of 3600 s make an axis of 86400 s.
        axis.from = merged.first;
        axis.to = merged.first + static_cast<std::int64_t>(merged.bins) * merged.width;
        page << "<p class=\"note\">One lane per device; a mark per bin of " << duration_text(merged.width)
             << " that holds entries (" << count_of(tally.entries(), "entry", "entries")
             << " are too many for a mark each): a bar, taller for more entries, in a segment of each errtype's "
                "colour, the gravest at the bottom. Hover over a bar or focus it (Tab) for its counts by errtype; "
                "the table below has the numbers.</p>\n";
    } else {
        // first() and last() may be without a value; the return above for empty bins has to come
        // before they are read here.
        axis.from = *tally.first();
        axis.to = *tally.last();
        page << "<p class=\"note\">One lane per device; a mark per entry, in the shape and colour of its errtype. "
                "Hover over a mark or focus it (Tab) for its record; Enter or a click opens it in the table.</p>\n";
    }
    if (drawn.size() < lanes)
        page << "<p class=\"note\">The " << drawn.size() << " devices with the most entries are drawn; the table below "
             << "has all " << lanes << ".</p>\n";
    // The legend counts the lanes that aren't drawn as well.
    write_legend(page, all_kinds(tally));
    const double lane_height = 30, top = 28;
    // 28 for the labels of the ticks, 30 for each lane and 8 below: ten lanes give 336. The ticks
    // end at height - 8, the lower edge of the last lane.
    const double height = top + lane_height * static_cast<double>(drawn.size()) + 8;
    page << "<div class=\"scroll\"><svg id=\"timeline-chart\" viewBox=\"0 0 1190 " << number(height)
         << "\" width=\"1190\" height=\"" << number(height)
         << "\" role=\"group\" aria-label=\"Timeline: one lane per device\">";
    write_ticks(page, axis, top, height - 8);
    // Indexed by the lane's number, as bin.lane is, and not by the row on the chart.
    std::vector<std::vector<const TimeBins::Bin *>> cells(lanes);
    // The fullest bin sets the scale for the bars of all lanes, so that their heights can be
    // compared. Lanes that aren't drawn count here too.
    std::uint64_t most = 1;
    for (const TimeBins::Bin &bin : merged.cells) {
        cells[bin.lane].push_back(&bin);
        std::uint64_t n = 0;
        for (const std::uint64_t c : bin.counts)
            n += c;
        most = std::max(most, n);
    }
    std::vector<std::vector<const PageTally::Mark *>> marks(lanes);
    for (const PageTally::Mark &mark : tally.marks())
        marks[mark.lane].push_back(&mark);
    for (std::size_t row = 0; row < drawn.size(); ++row) {
        // row gives the place on the chart, i the lane's data. data-lane carries i, the number
        // that the device filter and the rows of the records use as well.
        const std::size_t i = drawn[row];
        const PageTally::Lane &lane = tally.lanes()[i];
        const double y = top + lane_height * static_cast<double>(row);
        const double mid = y + lane_height / 2;
        page << "\n<g class=\"lane\" data-lane=\"" << i << "\"><rect class=\"lane-band\" x=\"0\" y=\"" << number(y + 2)
             << "\" width=\"1190\" height=\"" << number(lane_height - 4) << "\"/><text x=\"6\" y=\"" << number(mid + 4)
             << "\">";
        // The whole name remains in the labels of the marks and in the table below.
        page.text(lane.name.size() > 30 ? lane.name.substr(0, 29) + "\xE2\x80\xA6" : lane.name) << "</text>";
        if (tally.dense()) {
            // A bar per bin, its height growing with the count, in a
            // segment of each errtype's colour, the gravest at the bottom.
            const double bin_width =
                axis.width * static_cast<double>(merged.width) / static_cast<double>(axis.to - axis.from);
            for (const TimeBins::Bin *bin : cells[i]) {
                std::uint64_t n = 0;
                for (const std::uint64_t c : bin->counts)
                    n += c;
                // A logarithmic scale from 35% to 100% of 24 px, so that a bin with one entry
                // still shows beside a full one: with most = 100, a count of 1 gives 8.4 px, 10
                // gives 16.2 and 100 gives 24. If most is 1, its logarithm is 0, so the ratio is
                // set to 1 without a division.
                const double bar_height =
                    (lane_height - 6) *
                    (0.35 +
                     0.65 * (most > 1 ? std::log(static_cast<double>(n)) / std::log(static_cast<double>(most)) : 1));
                page << "<g class=\"mark\" tabindex=\"0\" aria-label=\"";
                page.text(lane.name + ", " + local_time_text(bin->start) + " to " +
                          local_time_text(bin->start + merged.width) + ": " + count_of(n, "entry", "entries") + ": " +
                          kind_counts_text(bin->counts))
                    << "\" transform=\"translate(" << number(axis.x(static_cast<double>(bin->start)) + 0.5) << " "
                    << number(y + lane_height - 3) << ")\">";
                // The group's origin is the foot of the bar and SVG's y grows downwards, so the
                // segments pile up at negative y. Inside the bar the shares are linear: 3 of 4
                // entries take 18 px of a bar of 24.
                double bar_top = 0;
                for (std::size_t k = 0; k < entry_kinds; ++k) {
                    if (bin->counts[k] == 0)
                        continue;
                    const double h = bar_height * static_cast<double>(bin->counts[k]) / static_cast<double>(n);
                    bar_top -= h;
                    // One pixel less than the bin leaves a gap between neighbours; the minimum of
                    // 1 keeps a narrow bar visible.
                    page << "<rect class=\"" << entry_kind_table[k].css << "\" x=\"0\" y=\"" << number(bar_top)
                         << "\" width=\"" << number(std::max(bin_width - 1, 1.0)) << "\" height=\"" << number(h)
                         << "\"/>";
                }
                page << "</g>";
            }
        } else {
            for (const PageTally::Mark *mark : marks[i]) {
                const EntryKind &kind = entry_kind_table[mark->kind];
                page << "<g class=\"mark " << kind.css << "\" tabindex=\"0\"";
                // The label counts entries from 1, while data-row keeps the number from 0 that is
                // in the id of the row.
                std::string label = "#" + std::to_string(mark->entry + 1) + ", " + lane.name + ", " +
                                    local_time_text(mark->time) + ": " + std::string(kind.name);
                // An entry that the records table left out has no row to open, so its mark gets no
                // data-row, and its label stops at the kind.
                if (const auto found = held.find(mark->entry); found != held.end()) {
                    page << " data-row=\"r" << mark->entry << "\"";
                    const RowFacts facts = facts_of(found->second->entry);
                    for (const std::string *line : {&facts.device, &facts.code, &facts.description})
                        if (!line->empty())
                            label += "\n" + *line;
                }
                page << " aria-label=\"";
                page.text(label) << "\" transform=\"translate(" << number(axis.x(mark->time)) << " " << number(mid)
                                 << ")\"><path d=\"" << kind.shape << "\"/></g>";
            }
        }
        page << "</g>";
    }
    page << "</svg></div>\n";

    // The numbers of the timeline.
    page << "<table class=\"lanes\"><caption class=\"note\">Entries by device and "
            "errtype</caption><thead><tr><th>Device</th>"
            "<th class=\"n\">Entries</th>";
    // One test on kinds picks the columns for the head and the body alike, so that the cells line
    // up. It looks at all lanes together, so a single lane may show 0 in a column.
    const TimeBins::Counts kinds = all_kinds(tally);
    for (std::size_t k = 0; k < entry_kinds; ++k)
        if (kinds[k] != 0)
            page << "<th class=\"n\">" << entry_kind_table[k].name << "</th>";
    page << "<th>First</th><th>Last</th></tr></thead><tbody>";
    for (const PageTally::Lane &lane : tally.lanes()) {
        page << "<tr><td>";
        page.text(lane.name);
        if (!lane.by_device)
            page << " <span class=\"note\">(input)</span>";
        page << "</td><td class=\"n\">" << lane.entries << "</td>";
        for (std::size_t k = 0; k < entry_kinds; ++k)
            if (kinds[k] != 0)
                page << "<td class=\"n\">" << lane.kinds[k] << "</td>";
        // Both cells stay empty for a lane without a timed entry.
        page << "<td>" << (lane.first ? local_time_text(*lane.first) : "") << "</td><td>"
             << (lane.last ? local_time_text(*lane.last) : "") << "</td></tr>";
    }
    page << "</tbody></table>\n</section>\n";
}

// Adds the lanes together and stacks the kinds in each bin. Heights are linear here, unlike the
// timeline's, so that twice the entries make twice the height.
void write_counts_over_time(Page &page, const PageTally &tally)
{
    page << "<section id=\"over-time\">\n<h2>Counts over time</h2>\n";
    if (tally.bins().empty()) {
        page << "<p class=\"note\">No entry has a time.</p>\n</section>\n";
        return;
    }
    const TimeBins::Merged merged = tally.bins().merged(60);
    // Bins of several lanes with the same start fall together under one key, which begins with
    // zero counts. The order of the map puts the times in sequence for the chart and the table.
    std::map<std::int64_t, TimeBins::Counts> totals;
    for (const TimeBins::Bin &bin : merged.cells) {
        TimeBins::Counts &into = totals[bin.start];
        for (std::size_t k = 0; k < entry_kinds; ++k)
            into[k] += bin.counts[k];
    }
    // The highest stack fills the plot, and its count is printed at the top of the scale.
    std::uint64_t most = 1;
    for (const auto &[start, counts] : totals) {
        std::uint64_t n = 0;
        for (const std::uint64_t c : counts)
            n += c;
        most = std::max(most, n);
    }
    page << "<p class=\"note\">Entries in bins of " << duration_text(merged.width) << ", stacked by errtype; "
         << merged.bins << " bins from " << local_time_text(merged.first) << ".</p>\n";
    Axis axis;
    // The left side holds just the two numbers of the scale, so the plot can begin at 60; 60 +
    // 1110 = 1170 ends it where the timeline ends.
    axis.left = 60;
    axis.width = 1110;
    axis.from = merged.first;
    axis.to = merged.first + static_cast<std::int64_t>(merged.bins) * merged.width;
    // With 60 bins a bar has 1110 / 60 = 18.5 px, its gap included.
    const double top = 24, plot = 160, bar = axis.width / static_cast<double>(merged.bins);
    page << "<div class=\"chart\"><svg id=\"over-time-chart\" viewBox=\"0 0 1190 " << number(top + plot + 10)
         << "\" width=\"1190\" height=\"" << number(top + plot + 10)
         << "\" role=\"img\" aria-label=\"Counts over time; the table below has the numbers\">";
    write_ticks(page, axis, top, top + plot);
    page << "<text x=\"4\" y=\"" << number(top + 10) << "\">" << most << "</text><text x=\"4\" y=\""
         << number(top + plot) << "\">0</text>";
    for (const auto &[start, counts] : totals) {
        // A stack begins at the base line and climbs by subtraction, in the order of the kinds.
        // With most = 40, ten entries are 160 * 10 / 40 = 40 px high.
        double y = top + plot;
        const double x = axis.x(static_cast<double>(start));
        for (std::size_t k = 0; k < entry_kinds; ++k) {
            if (counts[k] == 0)
                continue;
            const double h = plot * static_cast<double>(counts[k]) / static_cast<double>(most);
            y -= h;
            page << "<rect class=\"" << entry_kind_table[k].css << "\" x=\"" << number(x) << "\" y=\"" << number(y)
                 << "\" width=\"" << number(std::max(bar - 1, 1.0)) << "\" height=\"" << number(h) << "\"/>";
        }
    }
    page << "</svg></div>\n<details open><summary>The counts of each bin that holds entries</summary>"
            "<table class=\"bins\"><thead><tr><th>From</th><th class=\"n\">Entries</th><th>By "
            "errtype</th></tr></thead><tbody>";
    // A bin without entries has no key in totals, so the table passes over it, though the chart
    // leaves its space free.
    for (const auto &[start, counts] : totals) {
        std::uint64_t n = 0;
        for (const std::uint64_t c : counts)
            n += c;
        page << "<tr><td>" << local_time_text(start) << "</td><td class=\"n\">" << n << "</td><td>"
             << kind_counts_text(counts) << "</td></tr>";
    }
    page << "</tbody></table></details>\n</section>\n";
}

void write_codes(Page &page, const PageTally &tally)
{
    constexpr std::size_t most_rows = 200;
    page << "<section id=\"codes\">\n<h2>Device error codes</h2>\n";
    if (tally.codes().empty()) {
        page << "<p class=\"note\">No entry has a device error code.</p>\n</section>\n";
        return;
    }
    // Pointers to the elements of the map, so that sorting moves no names or lane lists. The
    // element type has to be the map's own, with its const key, for the addresses to fit.
    std::vector<const std::pair<const std::pair<std::int32_t, std::int64_t>, PageTally::Code> *> codes;
    for (const auto &code : tally.codes())
        codes.push_back(&code);
    // Codes with equal counts keep the order they have in the tally.
    std::stable_sort(codes.begin(), codes.end(),
                     [](const auto *a, const auto *b) { return a->second.entries > b->second.entries; });
    // The largest count, as the list is sorted, and the return above ensures that there is a first
    // element. Its bar takes the full 120 px; with most = 50, a code with 25 entries gets 60.
    const std::uint64_t most = codes.front()->second.entries;
    page << "<p class=\"note\">By count, with the devices that logged them.</p>\n<table class=\"codes\"><thead><tr>"
            "<th>Code</th><th>Name</th><th>Data type</th><th class=\"n\">Entries</th><th aria-hidden=\"true\"></th>"
            "<th>Devices</th></tr></thead><tbody>";
    for (std::size_t i = 0; i < codes.size() && i < most_rows; ++i) {
        const auto &[key, code] = *codes[i];
        page << "<tr><td class=\"mono\">" << code_text(key.first, key.second) << "</td><td>";
        page.text(code.name.value_or("")) << "</td><td>";
        page.text(data_type_name(key.first))
            << "</td><td class=\"n\">" << code.entries
            << "</td><td aria-hidden=\"true\"><svg width=\"120\" height=\"12\"><rect class=\"bar\" x=\"0\" y=\"1\" "
               "width=\""
            << number(120.0 * static_cast<double>(code.entries) / static_cast<double>(most))
            << "\" height=\"10\"/></svg></td><td>";
        // Goes on counting past the ten devices that are named: 13 devices give ten names and "and
        // 3 more". The index into code.lanes is the lane's number, and the loop keeps to that
        // vector's own size.
        std::size_t lanes = 0;
        for (std::size_t lane = 0; lane < code.lanes.size(); ++lane) {
            if (!code.lanes[lane])
                continue;
            if (lanes < 10) {
                page << (lanes == 0 ? "" : ", ");
                page.text(tally.lanes()[lane].name);
            }
            ++lanes;
        }
        if (lanes > 10)
            page << " and " << (lanes - 10) << " more";
        page << "</td></tr>";
    }
    page << "</tbody></table>\n";
    if (codes.size() > most_rows)
        page << "<p class=\"note\">and " << (codes.size() - most_rows) << " codes more, each with fewer entries</p>\n";
    page << "</section>\n";
}

// The tally's counts are keyed by lane and port; the first pass over them finds the columns, the
// lanes to show and the scale of the shades, before a cell is written.
void write_ports(Page &page, const PageTally &tally)
{
    constexpr std::size_t most_columns = 128;
    page << "<section id=\"ports\">\n<h2>Ports affected by device</h2>\n";
    if (tally.ports().empty()) {
        page << "<p class=\"note\">No entry names a port.</p>\n</section>\n";
        return;
    }
    // The set sorts the ports and drops those repeated across lanes, so that the cut to 128
    // columns keeps the lowest numbers.
    std::set<std::int32_t> ports;
    std::vector<std::uint64_t> named(tally.lanes().size(), 0);
    std::uint64_t most = 1;
    for (const auto &[key, n] : tally.ports()) {
        ports.insert(key.second);
        // The sum takes in ports whose column is cut, so a lane can rank high and still show few
        // numbers.
        named[key.first] += n;
        most = std::max(most, n);
    }
    const std::vector<std::size_t> lanes = busiest(named, most_lanes_drawn);
    std::vector<std::int32_t> columns(ports.begin(), ports.end());
    if (columns.size() > most_columns)
        columns.resize(most_columns);
    page << "<p class=\"note\">Entries that name each port (a log record's Port(s) Affected, a report's port map); "
            "darker for more.";
    if (ports.size() > columns.size())
        page << " The first " << columns.size() << " of " << ports.size() << " ports are shown.";
    // busiest drops a lane with a count just when there are more than its limit, so fewer lanes
    // than with_ports means that it made a cut.
    if (const auto with_ports =
            static_cast<std::size_t>(std::count_if(named.begin(), named.end(), [](std::uint64_t n) { return n != 0; }));
        lanes.size() < with_ports)
        page << " The " << lanes.size() << " of " << with_ports << " devices that name the most ports are shown.";
    page << "</p>\n<div class=\"scroll\"><table class=\"heat\"><thead><tr><th>Device</th>";
    for (const std::int32_t port : columns)
        page << "<th class=\"n\">" << static_cast<std::uint64_t>(port) << "</th>";
    page << "</tr></thead><tbody>";
    for (const std::size_t lane : lanes) {
        page << "<tr><th>";
        page.text(tally.lanes()[lane].name) << "</th>";
        for (const std::int32_t port : columns) {
            // A pair that isn't in the map counts as 0 and leaves its cell blank.
            const auto found = tally.ports().find({lane, port});
            const std::uint64_t n = found == tally.ports().end() ? 0 : found->second;
            // Shades from 1 to 6 on a logarithmic scale, with 0 for no entry: with most = 100, a
            // count of 1 gives 1, 10 gives 1 + 2 = 3 (2.5 cut to 2) and 100 gives 6. If most is 1,
            // the division would be by log(1) = 0, so those cells take the middle shade 3.
            int level = 0;
            if (n != 0)
                level = most == 1 ? 3
                                  : 1 + static_cast<int>(5 * std::log(static_cast<double>(n)) /
                                                         std::log(static_cast<double>(most)));
            page << "<td class=\"c h" << static_cast<std::uint64_t>(std::min(level, 6)) << "\">";
            if (n != 0)
                page << n;
            page << "</td>";
        }
        page << "</tr>";
    }
    page << "</tbody></table></div>\n</section>\n";
}

} // namespace exlog::view::page_parts
