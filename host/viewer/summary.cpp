#include "viewer/summary.h"

#include <algorithm>
#include <cinttypes>
#include <vector>

#include "viewer/checked_output.h"
#include "viewer/data_types.h"
#include "exceptionlog.h"
#include "text/utc_text.h"

namespace exlog::view {

namespace {

using nlohmann::ordered_json;

Summary::Stamp stamp_of(const ordered_json &entry)
{
    const ordered_json &stamp = entry.at("stamp");
    return {stamp.at("sec").get<std::int32_t>(), stamp.at("usec").get<std::int32_t>()};
}

ordered_json stamp_json(const Summary::Stamp &stamp)
{
    return {{"sec", stamp.sec}, {"usec", stamp.usec}, {"utc", codec::utc_text(stamp.sec)}};
}

// The codes and texts of a row, then its tally.
ordered_json row_json(ordered_json row, const Summary::Tally &tally)
{
    row["entries"] = tally.entries;
    row["first"] = stamp_json(tally.first);
    row["last"] = stamp_json(tally.last);
    return row;
}

// Adds an entry to the tally of `key`, taking its name when it is new.
template <class Key> void count(std::map<Key, Summary::Named> &map, const Key &key,
                                const std::optional<std::string> &name, const Summary::Stamp &stamp)
{
    auto [at, added] = map.try_emplace(key);
    if (added)
        at->second.name = name;
    at->second.tally.add(stamp);
}

// A text member of the record; none where it is null or missing.
std::optional<std::string> text_member(const ordered_json &object, const char *name)
{
    const auto value = object.find(name);
    if (value == object.end() || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

ordered_json json_of(const std::optional<std::string> &name)
{
    return name ? ordered_json(*name) : ordered_json(nullptr);
}

// Characters, not bytes, so that names beyond ASCII line up.
std::size_t width_of(const std::string &text)
{
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// A table of text: a heading and columns, left aligned or (numbers) right
// aligned, two blanks apart, with no blanks at the end of a line.
class Table {
public:
    Table(std::vector<std::string> heading, std::vector<bool> right) : right_(std::move(right))
    {
        rows_.push_back(std::move(heading));
    }

    void add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }

    // The row cells of a tally: entries, first and last.
    static void tally_cells(std::vector<std::string> &row, const Summary::Tally &tally)
    {
        row.push_back(std::to_string(tally.entries));
        row.push_back(codec::utc_text(tally.first.sec));
        row.push_back(codec::utc_text(tally.last.sec));
    }

    std::string text() const
    {
        std::vector<std::size_t> widths(right_.size(), 0);
        for (const auto &row : rows_)
            for (std::size_t i = 0; i < row.size(); ++i)
                widths[i] = std::max(widths[i], width_of(row[i]));
        std::string text;
        for (const auto &row : rows_) {
            std::string line = " ";
            for (std::size_t i = 0; i < row.size(); ++i) {
                const std::string pad(widths[i] - width_of(row[i]), ' ');
                line += ' ';
                line += right_[i] ? pad + row[i] : row[i] + pad;
                if (i + 1 < row.size())
                    line += ' ';
            }
            line.erase(line.find_last_not_of(' ') + 1);
            text += line + '\n';
        }
        return text;
    }

private:
    std::vector<bool> right_;
    std::vector<std::vector<std::string>> rows_;
};

std::vector<std::string> heading_with_tally(std::vector<std::string> heading)
{
    heading.insert(heading.end(), {"entries", "first", "last"});
    return heading;
}

std::vector<bool> alignment(std::vector<bool> key_columns)
{
    key_columns.insert(key_columns.end(), {true, false, false});
    return key_columns;
}

// A table under its title, or the title and "none".
void add_section(std::string &text, const char *title, bool empty, const Table &table)
{
    text += '\n';
    text += title;
    if (empty) {
        text += ": none\n";
        return;
    }
    text += ":\n" + table.text();
}

// A device error code as the plug-in shows it: in hex for a log record.
std::string code_text(std::int32_t data_type, std::int64_t code)
{
    if (data_type != EXCEPTIONLOG_DATA_TYPE_LOG_RECORD)
        return std::to_string(code);
    char text[32];
    std::snprintf(text, sizeof text, "%" PRIX64 "(H)", static_cast<std::uint64_t>(code));
    return text;
}

} // namespace

void Summary::Tally::add(const Stamp &stamp)
{
    if (entries == 0 || stamp < first)
        first = stamp;
    if (entries == 0 || last < stamp)
        last = stamp;
    ++entries;
}

void Summary::add(const ordered_json &entry)
{
    ++entries_;
    if (entry.contains("skipped")) {
        ++skipped_;
        return;
    }
    const Stamp stamp = stamp_of(entry);
    const std::int32_t data_type = entry.at("data_type").get<std::int32_t>();
    all_.add(stamp);
    data_types_[data_type].add(stamp);
    const auto found = entry.find("record");
    if (found == entry.end())
        return; // a data type without fields
    const ordered_json &record = *found;
    count(devices_, record.at("dev_id").get<std::int32_t>(), text_member(record, "dev_name"), stamp);
    count(dev_err_codes_, std::pair{data_type, record.at("dev_err_code").get<std::int64_t>()},
          text_member(record, "dev_err_name"), stamp);
    if (const auto errtype = record.find("errtype"); errtype != record.end())
        count(errtypes_, errtype->get<std::int32_t>(), text_member(record, "errtype_text"), stamp);
    const std::int32_t layer = record.at("phy_port_layer").get<std::int32_t>();
    const std::optional<std::string> layer_name = text_member(record, "phy_port_layer_name");
    const char *ports = record.contains("ports_affected") ? "ports_affected" : "port_bit_map";
    for (const ordered_json &port : record.at(ports))
        count(ports_, std::pair{layer, port.get<std::int32_t>()}, layer_name, stamp);
}

ordered_json Summary::json() const
{
    ordered_json j;
    j["entries"] = entries_;
    j["skipped"] = skipped_;
    j["first"] = all_.entries != 0 ? stamp_json(all_.first) : ordered_json(nullptr);
    j["last"] = all_.entries != 0 ? stamp_json(all_.last) : ordered_json(nullptr);
    ordered_json &data_types = j["data_types"] = ordered_json::array();
    for (const auto &[data_type, tally] : data_types_) {
        const DataKind *kind = kind_of(data_type);
        data_types.push_back(row_json(
            {{"data_type", data_type}, {"name", kind != nullptr ? ordered_json(kind->name) : ordered_json(nullptr)}},
            tally));
    }
    ordered_json &devices = j["devices"] = ordered_json::array();
    for (const auto &[dev_id, named] : devices_)
        devices.push_back(row_json({{"dev_id", dev_id}, {"dev_name", json_of(named.name)}}, named.tally));
    ordered_json &codes = j["dev_err_codes"] = ordered_json::array();
    for (const auto &[key, named] : dev_err_codes_)
        codes.push_back(row_json(
            {{"data_type", key.first}, {"dev_err_code", key.second}, {"dev_err_name", json_of(named.name)}},
            named.tally));
    ordered_json &errtypes = j["errtypes"] = ordered_json::array();
    for (const auto &[errtype, named] : errtypes_)
        errtypes.push_back(row_json({{"errtype", errtype}, {"errtype_text", json_of(named.name)}}, named.tally));
    ordered_json &ports = j["ports"] = ordered_json::array();
    for (const auto &[key, named] : ports_)
        ports.push_back(row_json(
            {{"phy_port_layer", key.first}, {"phy_port_layer_name", json_of(named.name)}, {"port", key.second}},
            named.tally));
    return j;
}

std::string Summary::text() const
{
    std::string text = "Entries: " + std::to_string(entries_);
    if (skipped_ != 0)
        text += " (" + std::to_string(skipped_) + " skipped: not read, or too short for their layout)";
    text += '\n';
    if (all_.entries != 0)
        text += "First:   " + codec::utc_text(all_.first.sec) + "\nLast:    " + codec::utc_text(all_.last.sec) + '\n';

    Table data_types(heading_with_tally({"data_type", "name"}), alignment({true, false}));
    for (const auto &[data_type, tally] : data_types_) {
        const DataKind *kind = kind_of(data_type);
        std::vector<std::string> row = {std::to_string(data_type), kind != nullptr ? kind->title : ""};
        Table::tally_cells(row, tally);
        data_types.add(std::move(row));
    }
    add_section(text, "By data type", data_types_.empty(), data_types);

    Table devices(heading_with_tally({"dev_id", "dev_name"}), alignment({true, false}));
    for (const auto &[dev_id, named] : devices_) {
        std::vector<std::string> row = {std::to_string(dev_id), named.name.value_or("")};
        Table::tally_cells(row, named.tally);
        devices.add(std::move(row));
    }
    add_section(text, "By device", devices_.empty(), devices);

    Table codes(heading_with_tally({"data_type", "dev_err_code", "dev_err_name"}), alignment({true, true, false}));
    for (const auto &[key, named] : dev_err_codes_) {
        std::vector<std::string> row = {std::to_string(key.first), code_text(key.first, key.second),
                                        named.name.value_or("")};
        Table::tally_cells(row, named.tally);
        codes.add(std::move(row));
    }
    add_section(text, "By device error code", dev_err_codes_.empty(), codes);

    Table errtypes(heading_with_tally({"errtype", "errtype_text"}), alignment({true, false}));
    for (const auto &[errtype, named] : errtypes_) {
        std::vector<std::string> row = {std::to_string(errtype), named.name.value_or("")};
        Table::tally_cells(row, named.tally);
        errtypes.add(std::move(row));
    }
    add_section(text, "By errtype (log records)", errtypes_.empty(), errtypes);

    Table ports(heading_with_tally({"phy_port_layer", "phy_port_layer_name", "port"}), alignment({true, false, true}));
    for (const auto &[key, named] : ports_) {
        std::vector<std::string> row = {std::to_string(key.first), named.name.value_or(""), std::to_string(key.second)};
        Table::tally_cells(row, named.tally);
        ports.add(std::move(row));
    }
    add_section(text, "By port", ports_.empty(), ports);
    return text;
}

void Summary::write(std::FILE *out, bool as_json) const
{
    write_checked(out, as_json ? json().dump(-1, ' ', false, ordered_json::error_handler_t::replace) + '\n' : text());
}

} // namespace exlog::view
