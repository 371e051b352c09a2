#include "viewer/html_page.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <set>

#include "exceptionlog.h"
#include "viewer/data_types.h"
#include "viewer/entry_kind.h"
#include "viewer/entry_to_json.h"
#include "viewer/html_text.h"
#include "viewer/sha256.h"

namespace exlog::view {

namespace {

#include "html_assets.inc"

using nlohmann::ordered_json;

// The page as it is written: pieces gathered and handed on in large ones.
class Page {
public:
    explicit Page(const std::function<void(std::string_view)> &write) : write_(write) {}
    ~Page() = default;
    Page(const Page &) = delete;
    Page &operator=(const Page &) = delete;

    Page &operator<<(std::string_view markup)
    {
        out_ += markup;
        if (out_.size() >= 1 << 20)
            flush();
        return *this;
    }
    Page &operator<<(std::uint64_t n) { return *this << std::string_view(std::to_string(n)); }
    // Text from an input, escaped.
    Page &text(std::string_view text)
    {
        append_html(out_, text);
        return *this;
    }
    void flush()
    {
        write_(out_);
        out_.clear();
    }

private:
    const std::function<void(std::string_view)> &write_;
    std::string out_;
};

std::string number(double x)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", x);
    return text;
}

std::string count_of(std::uint64_t n, std::string_view thing, std::string_view things)
{
    return std::to_string(n) + " " + std::string(n == 1 ? thing : things);
}

// A device error code as the plug-in shows it: in hex with (H) for a log
// record, in decimal for a report.
std::string code_text(std::int32_t data_type, std::int64_t code)
{
    char text[32];
    if (data_type == EXCEPTIONLOG_DATA_TYPE_LOG_RECORD)
        std::snprintf(text, sizeof text, "%" PRIx64 "(H)", static_cast<std::uint64_t>(code));
    else
        std::snprintf(text, sizeof text, "%" PRId64, code);
    return text;
}

std::string data_type_name(std::int32_t data_type)
{
    const DataKind *kind = kind_of(data_type);
    return kind != nullptr ? std::string(kind->title) + " (" + std::to_string(data_type) + ")"
                           : "data type " + std::to_string(data_type);
}

// "1 h", "10 min", "2 d": the width of a bin.
std::string duration_text(std::int64_t seconds)
{
    if (seconds % 86400 == 0)
        return std::to_string(seconds / 86400) + " d";
    if (seconds % 3600 == 0)
        return std::to_string(seconds / 3600) + " h";
    if (seconds % 60 == 0)
        return std::to_string(seconds / 60) + " min";
    return std::to_string(seconds) + " s";
}

// The mark of a kind, drawn in a small SVG of its own: legends and cells.
void swatch(Page &page, std::size_t kind)
{
    const EntryKind &k = entry_kind_table[kind];
    page << "<svg class=\"sw\" width=\"14\" height=\"14\" viewBox=\"-7 -7 14 14\" aria-hidden=\"true\"><path class=\""
         << k.css << "\" d=\"" << k.shape << "\"/></svg>";
}

std::string member_text(const ordered_json &object, const char *name)
{
    const auto found = object.find(name);
    if (found == object.end() || found->is_null())
        return "";
    return found->is_string() ? found->get<std::string>() : found->dump();
}

// What a row shows of its entry, from its --json form.
struct RowFacts {
    std::string device; // dev_id and dev_name
    std::string code; // as the plug-in shows it, and its name
    std::string code_key; // "DATA_TYPE:CODE", for the filter
    std::string description; // its first line
};

RowFacts facts_of(const Entry &entry)
{
    const ordered_json json = entry.captured ? *entry.captured : entry_to_json(entry, "");
    RowFacts facts;
    const auto record = json.find("record");
    if (record == json.end() || !record->is_object())
        return facts;
    const std::int32_t data_type = json.value("data_type", 0);
    facts.device = member_text(*record, "dev_id");
    if (const std::string name = member_text(*record, "dev_name"); !name.empty())
        facts.device += facts.device.empty() ? name : " " + name;
    if (const auto code = record->find("dev_err_code"); code != record->end() && code->is_number_integer()) {
        facts.code = code_text(data_type, code->get<std::int64_t>());
        facts.code_key = std::to_string(data_type) + ":" + std::to_string(code->get<std::int64_t>());
    }
    if (const std::string name = member_text(*record, "dev_err_name"); !name.empty())
        facts.code += facts.code.empty() ? name : " " + name;
    facts.description = member_text(*record, "description");
    facts.description = facts.description.substr(0, facts.description.find('\n'));
    return facts;
}

std::string span_text(const PageTally &tally)
{
    if (!tally.first())
        return "no entry with a time";
    std::string text = local_time_text(*tally.first()) + " to " + local_time_text(*tally.last());
    const std::int64_t seconds = std::int64_t{*tally.last()} - *tally.first();
    if (seconds >= 86400)
        text += " (" + std::to_string(seconds / 86400) + " days)";
    else if (seconds >= 3600)
        text += " (" + std::to_string(seconds / 3600) + " h " + std::to_string(seconds % 3600 / 60) + " min)";
    else
        text += " (" + std::to_string(seconds) + " s)";
    return text;
}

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
    const auto by_input = static_cast<std::uint64_t>(std::count_if(
        tally.lanes().begin(), tally.lanes().end(), [](const PageTally::Lane &l) { return !l.by_device; }));
    if (by_input != 0)
        page << "; " << by_input << " named by " << (by_input == 1 ? "its input" : "their inputs")
             << ", where no device name is known";
    page << "</dd>\n<dt>Skipped</dt><dd>";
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
            if (facts.message_count > facts.messages.size())
                page << "<p class=\"note\">and " << (facts.message_count - facts.messages.size()) << " more</p>";
            page << (folded ? "</details>" : "");
        }
    }
    page << "</dd>\n</dl>\n</header>\n";
}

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

TimeBins::Counts all_kinds(const PageTally &tally)
{
    TimeBins::Counts kinds{};
    for (const PageTally::Lane &lane : tally.lanes())
        for (std::size_t k = 0; k < entry_kinds; ++k)
            kinds[k] += lane.kinds[k];
    return kinds;
}

// The geometry of the timeline and the chart of counts: times across.
struct Axis {
    double left = 210, width = 960;
    std::int64_t from = 0, to = 1;
    double x(double t) const
    {
        return to == from ? left + width / 2
                          : left + (t - static_cast<double>(from)) / static_cast<double>(to - from) * width;
    }
};

void write_ticks(Page &page, const Axis &axis, double top, double bottom)
{
    constexpr int ticks = 5;
    for (int i = 0; i < ticks; ++i) {
        const double t = static_cast<double>(axis.from) + static_cast<double>(axis.to - axis.from) * i / (ticks - 1);
        const double x = axis.x(t);
        page << "<line class=\"axis\" x1=\"" << number(x) << "\" y1=\"" << number(top) << "\" x2=\"" << number(x)
             << "\" y2=\"" << number(bottom) << "\"/><text x=\"" << number(x) << "\" y=\"" << number(top - 6)
             << "\" text-anchor=\""
             << (i == 0           ? "start"
                 : i == ticks - 1 ? "end"
                                  : "middle")
             << "\">" << local_time_text(static_cast<std::int64_t>(std::floor(t))) << "</text>";
        if (axis.to == axis.from)
            break;
    }
}

std::string kind_counts_text(const TimeBins::Counts &counts)
{
    std::string text;
    for (std::size_t k = 0; k < entry_kinds; ++k)
        if (counts[k] != 0)
            text +=
                (text.empty() ? "" : ", ") + std::to_string(counts[k]) + " " + std::string(entry_kind_table[k].name);
    return text;
}

// The lanes that a chart draws: all of them, or the `most` with the most
// entries, in their order.
constexpr std::size_t most_lanes_drawn = 200;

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

void write_timeline(Page &page, const PageTally &tally, const std::map<std::uint64_t, const HeldRow *> &held)
{
    page << "<section id=\"timeline\">\n<h2>Timeline</h2>\n";
    if (tally.bins().empty()) {
        page << "<p class=\"note\">No entry has a time.</p>\n</section>\n";
        return;
    }
    const std::size_t lanes = tally.lanes().size();
    std::vector<std::uint64_t> timed(lanes, 0);
    for (const TimeBins::Bin &bin : tally.bins().merged(TimeBins::max_bins).cells)
        for (const std::uint64_t c : bin.counts)
            timed[bin.lane] += c;
    const std::vector<std::size_t> drawn = busiest(timed, most_lanes_drawn);
    // Bars about 12 px wide at least, and not too many in all.
    const std::size_t most_bins = std::clamp<std::size_t>(8000 / std::max<std::size_t>(drawn.size(), 1), 10, 80);
    const TimeBins::Merged merged = tally.bins().merged(most_bins);
    Axis axis;
    if (tally.dense()) {
        axis.from = merged.first;
        axis.to = merged.first + static_cast<std::int64_t>(merged.bins) * merged.width;
        page << "<p class=\"note\">One lane per device; a mark per bin of " << duration_text(merged.width)
             << " that holds entries (" << count_of(tally.entries(), "entry", "entries")
             << " are too many for a mark each): a bar, taller for more entries, in a segment of each errtype's "
                "colour, the gravest at the bottom. Hover over a bar or focus it (Tab) for its counts by errtype; "
                "the table below has the numbers.</p>\n";
    } else {
        axis.from = *tally.first();
        axis.to = *tally.last();
        page << "<p class=\"note\">One lane per device; a mark per entry, in the shape and colour of its errtype. "
                "Hover over a mark or focus it (Tab) for its record; Enter or a click opens it in the table.</p>\n";
    }
    if (drawn.size() < lanes)
        page << "<p class=\"note\">The " << drawn.size() << " devices with the most entries are drawn; the table below "
             << "has all " << lanes << ".</p>\n";
    write_legend(page, all_kinds(tally));
    const double lane_height = 30, top = 28;
    const double height = top + lane_height * static_cast<double>(drawn.size()) + 8;
    page << "<div class=\"scroll\"><svg id=\"timeline-chart\" viewBox=\"0 0 1190 " << number(height)
         << "\" width=\"1190\" height=\"" << number(height)
         << "\" role=\"group\" aria-label=\"Timeline: one lane per device\">";
    write_ticks(page, axis, top, height - 8);
    std::vector<std::vector<const TimeBins::Bin *>> cells(lanes);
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
        const std::size_t i = drawn[row];
        const PageTally::Lane &lane = tally.lanes()[i];
        const double y = top + lane_height * static_cast<double>(row);
        const double mid = y + lane_height / 2;
        page << "\n<g class=\"lane\" data-lane=\"" << i << "\"><rect class=\"lane-band\" x=\"0\" y=\"" << number(y + 2)
             << "\" width=\"1190\" height=\"" << number(lane_height - 4) << "\"/><text x=\"6\" y=\"" << number(mid + 4)
             << "\">";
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
                double bar_top = 0;
                for (std::size_t k = 0; k < entry_kinds; ++k) {
                    if (bin->counts[k] == 0)
                        continue;
                    const double h = bar_height * static_cast<double>(bin->counts[k]) / static_cast<double>(n);
                    bar_top -= h;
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
                std::string label = "#" + std::to_string(mark->entry + 1) + ", " + lane.name + ", " +
                                    local_time_text(mark->time) + ": " + std::string(kind.name);
                if (const auto row = held.find(mark->entry); row != held.end()) {
                    page << " data-row=\"r" << mark->entry << "\"";
                    const RowFacts facts = facts_of(row->second->entry);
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
        page << "<td>" << (lane.first ? local_time_text(*lane.first) : "") << "</td><td>"
             << (lane.last ? local_time_text(*lane.last) : "") << "</td></tr>";
    }
    page << "</tbody></table>\n</section>\n";
}

void write_counts_over_time(Page &page, const PageTally &tally)
{
    page << "<section id=\"over-time\">\n<h2>Counts over time</h2>\n";
    if (tally.bins().empty()) {
        page << "<p class=\"note\">No entry has a time.</p>\n</section>\n";
        return;
    }
    const TimeBins::Merged merged = tally.bins().merged(60);
    std::map<std::int64_t, TimeBins::Counts> totals;
    for (const TimeBins::Bin &bin : merged.cells) {
        TimeBins::Counts &into = totals[bin.start];
        for (std::size_t k = 0; k < entry_kinds; ++k)
            into[k] += bin.counts[k];
    }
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
    axis.left = 60;
    axis.width = 1110;
    axis.from = merged.first;
    axis.to = merged.first + static_cast<std::int64_t>(merged.bins) * merged.width;
    const double top = 24, plot = 160, bar = axis.width / static_cast<double>(merged.bins);
    page << "<div class=\"chart\"><svg id=\"over-time-chart\" viewBox=\"0 0 1190 " << number(top + plot + 10)
         << "\" width=\"1190\" height=\"" << number(top + plot + 10)
         << "\" role=\"img\" aria-label=\"Counts over time; the table below has the numbers\">";
    write_ticks(page, axis, top, top + plot);
    page << "<text x=\"4\" y=\"" << number(top + 10) << "\">" << most << "</text><text x=\"4\" y=\""
         << number(top + plot) << "\">0</text>";
    for (const auto &[start, counts] : totals) {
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
    std::vector<const std::pair<const std::pair<std::int32_t, std::int64_t>, PageTally::Code> *> codes;
    for (const auto &code : tally.codes())
        codes.push_back(&code);
    std::stable_sort(codes.begin(), codes.end(),
                     [](const auto *a, const auto *b) { return a->second.entries > b->second.entries; });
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

void write_ports(Page &page, const PageTally &tally)
{
    constexpr std::size_t most_columns = 128;
    page << "<section id=\"ports\">\n<h2>Ports affected by device</h2>\n";
    if (tally.ports().empty()) {
        page << "<p class=\"note\">No entry names a port.</p>\n</section>\n";
        return;
    }
    std::set<std::int32_t> ports;
    std::vector<std::uint64_t> named(tally.lanes().size(), 0);
    std::uint64_t most = 1;
    for (const auto &[key, n] : tally.ports()) {
        ports.insert(key.second);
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
            const auto found = tally.ports().find({lane, port});
            const std::uint64_t n = found == tally.ports().end() ? 0 : found->second;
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

void write_records(Page &page, const PageTally &tally, const RecordTable &table, const ListingOf &listing_of)
{
    page << "<section id=\"records-section\">\n<h2>Records</h2>\n<p class=\"note\">";
    const std::uint64_t held = table.held();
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
        page << "<option value=\"" << std::to_string(key.first) + ":" + std::to_string(key.second) << "\">"
             << code_text(key.first, key.second) << " ";
        page.text(code.name.value_or("")) << "</option>";
    }
    page << "</select></label><label>Errtype<select id=\"f-kind\"><option value=\"\">all</option>";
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
    for (const HeldRow *row : table.rows()) {
        const RowFacts facts = facts_of(row->entry);
        const EntryKind &kind = entry_kind_table[row->kind];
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
    const std::int64_t offset = localtime_r(&near, &tm) != nullptr ? tm.tm_gmtoff : 0;
    const std::int64_t local = seconds + offset;
    const std::int64_t day = floor_div(local, 86400);
    const std::int64_t second = local - day * 86400;
    const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{day}}};
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(second / 3600), static_cast<int>(second / 60 % 60), static_cast<int>(second % 60));
    return text;
}

void write_page(const PageTally &tally, const RecordTable &table, const PageFacts &facts, const ListingOf &listing_of,
                const std::function<void(std::string_view)> &write)
{
    Page page(write);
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
    page << "</main>\n<div id=\"tip\" role=\"tooltip\" hidden></div>\n<script>" << page_js
         << "</script>\n</body>\n</html>\n";
    page.flush();
}

} // namespace exlog::view
