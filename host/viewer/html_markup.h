// What the sections of --html's page share: the writer that gathers the
// page's pieces, and the words and marks that more than one section uses.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "viewer/entry.h"
#include "viewer/html_text.h"
#include "viewer/time_bins.h"

namespace exlog::view {

class PageTally;

namespace page_parts {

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

// A number of SVG's geometry, to a tenth.
std::string number(double x);
// "1 entry", "2 entries".
std::string count_of(std::uint64_t n, std::string_view thing, std::string_view things);
// A device error code as the plug-in shows it: in hex with (H) for a log
// record, in decimal for a report.
std::string code_text(std::int32_t data_type, std::int64_t code);
// "log record (1027)", or "data type 1029".
std::string data_type_name(std::int32_t data_type);
// "1 h", "10 min", "2 d": the width of a bin.
std::string duration_text(std::int64_t seconds);
// The mark of a kind, drawn in a small SVG of its own: legends and cells.
void swatch(Page &page, std::size_t kind);

// What a row or a mark shows of its entry, from its --json form.
struct RowFacts {
    std::string device;      // dev_id and dev_name
    std::string code;        // as the plug-in shows it, and its name
    std::string code_key;    // "DATA_TYPE:CODE", for the filter
    std::string description; // its first line
};
RowFacts facts_of(const Entry &entry);

// The entries of each kind, all lanes together.
TimeBins::Counts all_kinds(const PageTally &tally);
// "3 CATASTROPHIC, 9 WARNING".
std::string kind_counts_text(const TimeBins::Counts &counts);

} // namespace page_parts
} // namespace exlog::view
