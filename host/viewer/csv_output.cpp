#include "viewer/csv_output.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <concepts>
#include <iterator>

#include "viewer/checked_output.h"
#include "viewer/entry_members.h"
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
    {"source", "", "source"},       {"entry", "", "entry"},         {"device", "", "device"},
    {"data_type", "", "data_type"},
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

constexpr std::size_t device_column = 2;
static_assert(columns[device_column].name == "device");

// A text as --json shows it, appended: U+FFFD where it is not UTF-8.
void append_text(std::string &cell, std::string_view text)
{
    codec::append_replacing_ill_formed(cell, text);
}

template <std::integral Number> void append_number(std::string &cell, Number value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    cell.append(digits, end);
}

// A value of an entry's --json object as a cell's text: strings as they
// are, numbers in decimal, null as nothing, an array as its elements
// separated by spaces.
void append_json_value(std::string &cell, const ordered_json &value)
{
    switch (value.type()) {
    case ordered_json::value_t::null:
        return;
    case ordered_json::value_t::string:
        return append_text(cell, value.get_ref<const std::string &>());
    case ordered_json::value_t::array: {
        bool first = true;
        for (const ordered_json &element : value) {
            if (!first)
                cell += ' ';
            first = false;
            append_json_value(cell, element);
        }
        return;
    }
    default:
        cell += value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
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

// The cells of the members that entry_members.h gives, each in its column
// and set by it; a member without one ("slot", "log") is left out. The members come in
// nearly the columns' order, so each is looked for from the column after
// the last one found.
class CellSink {
public:
    explicit CellSink(std::vector<std::string> &cells) : cells_(cells) {}

    void open() {}
    void open(std::string_view name) { object_ = name; }
    void close() { object_ = {}; }

    template <std::integral Number> void member(std::string_view name, Number value)
    {
        if (std::string *cell = cell_of(name))
            append_number(*cell, value);
    }
    void member(std::string_view name, std::string_view text)
    {
        if (std::string *cell = cell_of(name))
            append_text(*cell, text);
    }
    void member(std::string_view name, const char *text)
    {
        if (text != nullptr)
            member(name, std::string_view(text));
    }
    void member(std::string_view name, const std::vector<unsigned> &ports)
    {
        std::string *cell = cell_of(name);
        if (cell == nullptr)
            return;
        for (std::size_t i = 0; i < ports.size(); ++i) {
            if (i != 0)
                *cell += ' ';
            append_number(*cell, ports[i]);
        }
    }

private:
    std::string *cell_of(std::string_view name)
    {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const std::size_t at = (next_ + i) % columns.size();
            if (columns[at].member == name && columns[at].object == object_) {
                next_ = at + 1;
                cells_[at].clear(); // a member given again (the device's name) holds its cell once
                return &cells_[at];
            }
        }
        return nullptr;
    }

    std::vector<std::string> &cells_;
    std::string_view object_;
    std::size_t next_ = 0;
};

// The bytes that make a field quoted.
constexpr std::array<bool, 256> needs_quotes = [] {
    std::array<bool, 256> of{};
    for (const unsigned char c : {',', '"', '\r', '\n'})
        of[c] = true;
    return of;
}();

void append_field(std::string &row, std::string_view text)
{
    if (std::none_of(text.begin(), text.end(), [](char c) { return needs_quotes[static_cast<unsigned char>(c)]; })) {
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

CsvCells::CsvCells() : cells_(columns.size()) {}

void CsvCells::from_json(const ordered_json &entry)
{
    for (std::size_t i = 0; i < columns.size(); ++i) {
        cells_[i].clear();
        if (const ordered_json *value = member_of(entry, columns[i]))
            append_json_value(cells_[i], *value);
    }
}

void CsvCells::from_entry(const Entry &entry, const std::string &skipped)
{
    for (std::string &cell : cells_)
        cell.clear();
    // The device's name is the entry's, whether or not its --json members
    // name it.
    append_text(cells_[device_column], entry.device);
    CellSink sink(cells_);
    members::entry_members(sink, entry, skipped);
}

void CsvCells::append_row(std::string &row) const
{
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        if (i != 0)
            row += ',';
        append_field(row, cells_[i]);
    }
    row += "\r\n";
}

std::string csv_row(const ordered_json &entry)
{
    CsvCells cells;
    cells.from_json(entry);
    std::string row;
    cells.append_row(row);
    return row;
}

std::string csv_row(const Entry &entry, const std::string &skipped)
{
    CsvCells cells;
    cells.from_entry(entry, skipped);
    std::string row;
    cells.append_row(row);
    return row;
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

void CsvWriter::write_cells()
{
    start();
    row_.clear();
    cells_.append_row(row_);
    write_checked(out_, row_);
}

void CsvWriter::write(const ordered_json &entry)
{
    cells_.from_json(entry);
    write_cells();
}

void CsvWriter::write(const Entry &entry, const std::string &skipped)
{
    cells_.from_entry(entry, skipped);
    write_cells();
}

void CsvWriter::finish()
{
    start();
}

} // namespace exlog::view
