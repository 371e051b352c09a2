/*
 * Turns counts, codes, durations and entries into the short texts and marks that the page's
 * sections share, so that a value reads the same wherever it stands. facts_of does the most: it
 * takes an entry's JSON form and picks out the few members that a row or a label shows. The texts
 * come back unescaped, so callers pass what came from an input through Page::text.
 */
#include "viewer/html_markup.h"

#include <cinttypes>
#include <cstdio>

#include "exceptionlog.h"
#include "viewer/data_types.h"
#include "viewer/entry_kind.h"
#include "viewer/entry_to_json.h"
#include "viewer/page_tally.h"

namespace exlog::view::page_parts {

namespace {

using nlohmann::ordered_json;

// A missing or null member gives an empty text, and a string comes without its quotes. Other
// values are written as JSON, so the number 7 gives "7".
std::string member_text(const ordered_json &object, const char *name)
{
    const auto found = object.find(name);
    if (found == object.end() || found->is_null())
        return "";
    return found->is_string() ? found->get<std::string>() : found->dump();
}

} // namespace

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

// A negative code of a log record shows as its 64-bit pattern: -1 gives sixteen f and (H), which
// fits the buffer.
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

// Takes the largest unit that divides the time evenly, so nothing is rounded: 7200 gives "2 h",
// 5400 gives "90 min" and 90 gives "90 s". The tests have to run from the largest unit down.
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

// kind has to be below entry_kinds, as the table is read without a check. The viewBox is centred
// on 0,0, the point about which the timeline places the same shapes.
void swatch(Page &page, std::size_t kind)
{
    const EntryKind &k = entry_kind_table[kind];
    page << "<svg class=\"sw\" width=\"14\" height=\"14\" viewBox=\"-7 -7 14 14\" aria-hidden=\"true\"><path class=\""
         << k.css << "\" d=\"" << k.shape << "\"/></svg>";
}




RowFacts facts_of(const Entry &entry)
{
    // A captured entry has its own conversion. If the result has no record object, the facts stay
    // empty.
    const ordered_json json = entry.captured ? captured_json(*entry.captured) : entry_to_json(entry, "");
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
        // In decimal for every data type, as the options of the code filter are: code 255 of a log
        // record shows as ff(H), but its key ends in 255.
        facts.code_key = std::to_string(data_type) + ":" + std::to_string(code->get<std::int64_t>());
    }
    if (const std::string name = member_text(*record, "dev_err_name"); !name.empty())
        facts.code += facts.code.empty() ? name : " " + name;
    facts.description = member_text(*record, "description");
    // Without a line break find gives npos, and substr keeps the whole text.
    facts.description = facts.description.substr(0, facts.description.find('\n'));
    return facts;
}

TimeBins::Counts all_kinds(const PageTally &tally)
{
    TimeBins::Counts kinds{};
    for (const PageTally::Lane &lane : tally.lanes())
        for (std::size_t k = 0; k < entry_kinds; ++k)
            kinds[k] += lane.kinds[k];
    return kinds;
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

} // namespace exlog::view::page_parts
