#include "viewer/csv_output.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "viewer/checked_output.h"
#include "record/record_fields.h"
#include "text/utf8_text.h"

namespace exlog::view {

namespace {

using nlohmann::ordered_json;

struct Column {
    std::string_view name;
    std::string_view object; // the member that holds it: "", "stamp" or "record"
    std::string_view member;
};

// The entry's own members, then a log record's in the order of --json,
// then those of a report that a log record lacks, in the order of theirs,
// then those of an entry that is not decoded.
constexpr Column entry_columns[] = {
    {"source", "", "source"},       {"entry", "", "entry"},         {"data_type", "", "data_type"},
    {"stamp_sec", "stamp", "sec"},  {"stamp_usec", "stamp", "usec"}, {"stamp_utc", "stamp", "utc"},
    {"catalogue", "", "catalogue"},
};
constexpr Column undecoded_columns[] = {{"bytes", "", "bytes"}, {"skipped", "", "skipped"}};

constexpr bool in_log_record(std::string_view name)
{
    return std::any_of(codec::log_record_members.begin(), codec::log_record_members.end(),
                       [&](const codec::RecordMember &m) { return m.name == name; });
}

constexpr std::size_t report_only_count =
    static_cast<std::size_t>(std::count_if(codec::report_members.begin(), codec::report_members.end(),
                                           [](const codec::RecordMember &m) { return !in_log_record(m.name); }));

constexpr auto columns = [] {
    std::array<Column, std::size(entry_columns) + codec::log_record_members.size() + report_only_count +
                           std::size(undecoded_columns)>
        all{};
    std::size_t n = 0;
    for (const Column &c : entry_columns)
        all[n++] = c;
    for (const codec::RecordMember &m : codec::log_record_members)
        all[n++] = Column{m.name, "record", m.name};
    for (const codec::RecordMember &m : codec::report_members)
        if (!in_log_record(m.name))
            all[n++] = Column{m.name, "record", m.name};
    for (const Column &c : undecoded_columns)
        all[n++] = c;
    return all;
}();

// The text as --json shows it: U+FFFD where it is not UTF-8.
std::string as_utf8(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    codec::append_replacing_ill_formed(shown, text);
    return shown;
}

// A value as a cell's text: strings as they are, numbers in decimal, null
// as nothing, an array as its elements separated by spaces.
std::string cell_text(const ordered_json &value)
{
    switch (value.type()) {
    case ordered_json::value_t::null:
        return {};
    case ordered_json::value_t::string:
        return as_utf8(value.get_ref<const std::string &>());
    case ordered_json::value_t::array: {
        std::string text;
        for (const ordered_json &element : value) {
            if (!text.empty())
                text += ' ';
            text += cell_text(element);
        }
        return text;
    }
    default:
        return value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
    }
}

const ordered_json *member_of(const ordered_json &entry, const Column &column)
{
    const ordered_json *object = &entry;
    if (!column.object.empty()) {
        const auto inner = entry.find(column.object);
        if (inner == entry.end() || !inner->is_object())
            return nullptr;
        object = &*inner;
    }
    const auto value = object->find(column.member);
    return value == object->end() ? nullptr : &*value;
}

void append_field(std::string &row, std::string_view text)
{
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        row += text;
        return;
    }
    row += '"';
    for (const char c : text) {
        if (c == '"')
            row += '"';
        row += c;
    }
    row += '"';
}

} // namespace

std::span<const std::string_view> csv_columns()
{
    static const std::array<std::string_view, columns.size()> names = [] {
        std::array<std::string_view, columns.size()> all{};
        std::transform(columns.begin(), columns.end(), all.begin(), [](const Column &c) { return c.name; });
        return all;
    }();
    return names;
}

std::string csv_header()
{
    std::string row;
    for (const Column &column : columns) {
        if (!row.empty())
            row += ',';
        append_field(row, column.name);
    }
    return row + "\r\n";
}

std::string csv_row(const ordered_json &entry)
{
    std::string row;
    bool first = true;
    for (const Column &column : columns) {
        if (!first)
            row += ',';
        first = false;
        if (const ordered_json *value = member_of(entry, column))
            append_field(row, cell_text(*value));
    }
    return row + "\r\n";
}

CsvWriter::CsvWriter(std::FILE *out, bool header) : out_(out), header_(header) {}

void CsvWriter::start()
{
    if (started_)
        return;
    started_ = true;
    if (header_)
        write_checked(out_, csv_header());
}

void CsvWriter::write(const ordered_json &entry)
{
    start();
    write_checked(out_, csv_row(entry));
}

void CsvWriter::finish()
{
    start();
}

} // namespace exlog::view
