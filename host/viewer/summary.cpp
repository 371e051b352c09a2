/*
 * Counts entries by data type, device name, device, error code, errtype and port, with the
 * earliest and latest time of each row, and renders the counts as JSON or as text tables. An entry
 * comes in decoded or as its JSON object; either way RecordKeysSink gathers its codes and names
 * into keys_, and count() spreads them over the tallies. keys_ is one store used again for each
 * record, so it has to be cleared before each gathering. The rendering methods only read the
 * tallies.
 */
#include "viewer/summary.h"

#include <algorithm>
#include <cinttypes>
#include <concepts>
#include <vector>

#include "viewer/checked_output.h"
#include "viewer/data_types.h"
#include "viewer/entry_members.h"
#include "exceptionlog.h"
#include "text/utc_text.h"

namespace exlog::view {

namespace {

using nlohmann::ordered_json;

ordered_json stamp_json(const Summary::Stamp &stamp)
{
    return {{"sec", stamp.sec}, {"usec", stamp.usec}, {"utc", codec::utc_text(stamp.sec)}};
}

// The codes and texts of a row, then its tally.
ordered_json row_json(ordered_json row, const Summary::Tally &tally)
{
    // ordered_json keeps the order of insertion, so the tally's members follow the codes and texts
    // already in the row.
    row["entries"] = tally.entries;
    // A row whose entries all lack a time has no meaningful first or last, and shows null for
    // both.
    row["first"] = tally.timed != 0 ? stamp_json(tally.first) : ordered_json(nullptr);
    row["last"] = tally.timed != 0 ? stamp_json(tally.last) : ordered_json(nullptr);
    return row;
}

// Adds an entry to the tally of `key`, taking its name when it is new.
template <class Key> void count_in(std::map<Key, Summary::Named> &map, Key key, const Summary::Given &given,
                                   const std::optional<Summary::Stamp> &time)
{
    // try_emplace makes a fresh row only for a new key. The first entry of a key settles the name
    // of the row, and later ones add to its tally alone.
    auto [at, added] = map.try_emplace(std::move(key));
    if (added)
        at->second.name = given.name();
    at->second.tally.add(time);
}

ordered_json json_of(const std::optional<std::string> &name)
{
    // Null stands for no name at all, which stays distinct from a name that is an empty string.
    return name ? ordered_json(*name) : ordered_json(nullptr);
}

ordered_json code_json(const Summary::Key &key)
{
    // A row keyed by its text has a null code here, and its text appears as the name.
    return key.by == Summary::Key::code ? ordered_json(key.value) : ordered_json(nullptr);
}

// What a table shows for a name: a row of the entries that carry neither
// code nor text says so.
constexpr char none_given[] = "(none given)";

std::string name_cell(const Summary::Key &key, const Summary::Named &named)
{
    // A row with a code but no name gets an empty cell, as its number already tells it apart.
    return key.by == Summary::Key::neither ? none_given : named.name.value_or("");
}

std::string number_cell(const Summary::Key &key)
{
    return key.by == Summary::Key::code ? std::to_string(key.value) : std::string();
}

// The members of a record that the summary counts by, from either sink:
// the decoder's (members::record_members) or a record's --json object.
class RecordKeysSink {
public:
    // Writes straight into the caller's keys and clears nothing, so the keys must be cleared
    // beforehand and outlive the sink.
    explicit RecordKeysSink(Summary::RecordKeys &keys) : keys_(keys) {}

    template <std::integral Number> void member(std::string_view name, Number value)
    {
        // Names that code_of does not list give a null pointer, and their values are dropped.
        if (Summary::Given *given = code_of(name)) {
            given->has_code = true;
            // Codes of every width become one signed 64-bit type, so a 5 from a decoded record and
            // a 5 from JSON make the same key.
            given->code = static_cast<std::int64_t>(value);
        }
    }
    void member(std::string_view name, std::string_view text)
    {
        if (Summary::Given *given = text_of(name)) {
            given->text = Summary::Given::present;
            given->text_value.assign(text);
        }
    }
    void member(std::string_view name, const char *text)
    {
        // A null pointer must not reach the string_view constructor, which would look for its end.
        if (text != nullptr)
            return member(name, std::string_view(text));
        if (Summary::Given *given = text_of(name))
            given->text = Summary::Given::null;
    }
    void member(std::string_view name, const std::vector<unsigned> &ports)
    {
        // A log record's ports affected, where it has them, rather than its
        // whole map: the ports that the plug-in shows.
        const bool shown = name == "ports_affected";
        // Makes the result the same in either order of the two members. A map of 1, 2, 3 followed
        // by affected ports of 2 is replaced by 2; if the affected ports came first, the map is
        // ignored here. An empty list of affected ports also outranks the map.
        if (!shown && (name != "port_bit_map" || keys_.ports_shown))
            return;
        keys_.ports_shown = shown;
        keys_.ports = ports;
    }

    // A record's --json object, member by member.
    void members_of(const ordered_json &record)
    {
        for (const auto &[name, value] : record.items()) {
            // The type has to be settled at run time, as each kind of value goes to its own
            // overload of member().
            switch (value.type()) {
            case ordered_json::value_t::number_integer:
                member(name, value.get<std::int64_t>());
                break;
            // The JSON parser stores whole numbers that are not negative as unsigned, so both
            // integer cases are needed to catch every code.
            case ordered_json::value_t::number_unsigned:
                member(name, value.get<std::uint64_t>());
                break;
            case ordered_json::value_t::string:
                member(name, std::string_view(value.get_ref<const std::string &>()));
                break;
            case ordered_json::value_t::null:
                // The cast picks the overload that takes a pointer, which records the member as
                // null rather than absent.
                member(name, static_cast<const char *>(nullptr));
                break;
            case ordered_json::value_t::array:
                // The vector is shared by all array members of the record, so what the last one
                // left must go first. Elements that are not integers are passed over.
                ports_.clear();
                for (const ordered_json &port : value)
                    if (port.is_number_integer())
                        ports_.push_back(port.get<unsigned>());
                member(name, ports_);
                break;
            default:
                break;
            }
        }
    }

private:
    // Pairs with text_of: "dev_id" here and "dev_name" there lead to the same Given, which is how
    // a code and its name end up together.
    Summary::Given *code_of(std::string_view name)
    {
        if (name == "dev_id")
            return &keys_.device;
        if (name == "dev_err_code")
            return &keys_.dev_err;
        if (name == "errtype")
            return &keys_.errtype;
        if (name == "phy_port_layer")
            return &keys_.layer;
        return nullptr;
    }
    Summary::Given *text_of(std::string_view name)
    {
        if (name == "dev_name")
            return &keys_.device;
        if (name == "dev_err_name")
            return &keys_.dev_err;
        if (name == "errtype_text")
            return &keys_.errtype;
        if (name == "phy_port_layer_name")
            return &keys_.layer;
        return nullptr;
    }

    Summary::RecordKeys &keys_;
    // Kept as a member so that one array after another can use the same storage.
    std::vector<unsigned> ports_;
};

// The time of an entry in its --json form: its stamp, else its record's
// own time (a capture's record outside an entry header), else none.
std::optional<Summary::Stamp> time_of(const ordered_json &entry)
{
    // Needs whole seconds to give a time at all, while missing microseconds count as 0: a record
    // with only a time_sec of 100 gives 100 and 0.
    const auto part = [](const ordered_json &object, const char *sec, const char *usec) {
        std::optional<Summary::Stamp> time;
        if (const auto s = object.find(sec); s != object.end() && s->is_number_integer()) {
            const auto u = object.find(usec);
            time = Summary::Stamp{s->get<std::int32_t>(),
                                  u != object.end() && u->is_number_integer() ? u->get<std::int32_t>() : 0};
        }
        return time;
    };
    // A stamp without usable seconds does not end the search; the record's own time is tried next.
    if (const auto stamp = entry.find("stamp"); stamp != entry.end() && stamp->is_object())
        if (auto time = part(*stamp, "sec", "usec"))
            return time;
    if (const auto record = entry.find("record"); record != entry.end() && record->is_object())
        return part(*record, "time_sec", "time_usec");
    return std::nullopt;
}

// Characters, not bytes, so that names beyond ASCII line up.
std::size_t width_of(const std::string &text)
{
    // Counts the bytes that do not continue a UTF-8 character, those whose top two bits are not
    // 10. The two bytes C3 A9 make one character: C3 masks to C0 and is counted, A9 masks to 80
    // and is not.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// A table of text: a heading and columns, left aligned or (numbers) right
// aligned, two blanks apart, with no blanks at the end of a line.
class Table {
public:
    // The length of `right` sets the number of columns. No row may have more cells than that,
    // because text() uses a cell's index to look up both its width and its alignment.
    Table(std::vector<std::string> heading, std::vector<bool> right) : right_(std::move(right))
    {
        // The heading is kept as the first row, so it is measured and padded like the rest.
        rows_.push_back(std::move(heading));
    }

    void add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }

    // The row cells of a tally: entries, first and last.
    static void tally_cells(std::vector<std::string> &row, const Summary::Tally &tally)
    {
        // These three cells must stay in the order in which heading_with_tally names them and
        // alignment() lines them up.
        row.push_back(std::to_string(tally.entries));
        row.push_back(tally.timed != 0 ? codec::utc_text(tally.first.sec) : std::string());
        row.push_back(tally.timed != 0 ? codec::utc_text(tally.last.sec) : std::string());
    }

    std::string text() const
    {
        // The widths need a full pass of their own, since the last row may hold the widest cell.
        std::vector<std::size_t> widths(right_.size(), 0);
        for (const auto &row : rows_)
            for (std::size_t i = 0; i < row.size(); ++i)
                widths[i] = std::max(widths[i], width_of(row[i]));
        std::string text;
        for (const auto &row : rows_) {
            // This blank and the one before the first cell indent the line by two. Between cells,
            // the blank after one and the blank before the next make the gap of two.
            std::string line = " ";
            for (std::size_t i = 0; i < row.size(); ++i) {
                const std::string pad(widths[i] - width_of(row[i]), ' ');
                line += ' ';
                line += right_[i] ? pad + row[i] : row[i] + pad;
                if (i + 1 < row.size())
                    line += ' ';
            }
            // In a line of blanks alone nothing is found, and npos plus 1 wraps to 0, so the whole
            // line is erased.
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
    // The count of entries is aligned right as a number, the two times left as text.
    key_columns.insert(key_columns.end(), {true, false, false});
    return key_columns;
}

// A table under its title, or the title and "none".
void add_section(std::string &text, const char *title, bool empty, const Table &table)
{
    text += '\n';
    text += title;
    // The caller says whether there is anything to show, because the table itself has at least its
    // heading.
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
    // A code of 26 becomes "1A(H)". The longest result, 16 hex digits with the suffix and the end
    // mark, takes 20 of the 32 bytes.
    std::snprintf(text, sizeof text, "%" PRIX64 "(H)", static_cast<std::uint64_t>(code));
    return text;
}

} // namespace

// An entry without a time adds to `entries` but not to `timed`, so first and last may be read only
// where `timed` is not 0.
void Summary::Tally::add(const std::optional<Stamp> &time)
{
    ++entries;
    if (!time)
        return;
    // Entries need not come in order of time, so both ends are compared. Times of 5, 3 and 9 leave
    // 3 as first and 9 as last; the first time met sets both.
    if (timed == 0 || *time < first)
        first = *time;
    if (timed == 0 || last < *time)
        last = *time;
    ++timed;
}

// A code goes before a text, and its key leaves the text empty. Entries with code 7 therefore
// share one row whatever names they carry, while an entry with only a text gets a row of its own
// for that text.
Summary::Key Summary::Given::key() const
{
    if (has_code)
        return Key{Key::code, code, {}};
    if (text == present)
        return Key{Key::text, 0, text_value};
    return Key{Key::neither, 0, {}};
}

std::optional<std::string> Summary::Given::name() const
{
    // A text that was null and one that was absent both give no name.
    return text == present ? std::optional<std::string>(text_value) : std::nullopt;
}

void Summary::RecordKeys::clear()
{
    // Resets only the marks. The old code and text_value stay behind, so they must not be read
    // unless has_code or `present` vouches for them.
    for (Given *given : {&device, &dev_err, &errtype, &layer}) {
        given->has_code = false;
        given->text = Given::absent;
    }
    ports_shown = false;
    ports.clear();
}

void Summary::count(std::int32_t data_type, const std::optional<Stamp> &time, std::string_view device,
                    const RecordKeys *record)
{
    // Entries of all data types pass through these tallies, with or without a record; the tables
    // below need the record's codes.
    all_.add(time);
    data_types_[data_type].add(time);
    if (device.empty()) {
        unnamed_.add(time);
    } else {
        // Looks the name up as a view first, so a string is built only for a name not seen before.
        auto at = device_names_.find(device);
        if (at == device_names_.end())
            at = device_names_.emplace(std::string(device), Tally{}).first;
        at->second.add(time);
    }
    if (record == nullptr)
        return; // a data type without fields
    count_in(devices_, record->device.key(), record->device, time);
    // The data type is part of the key, so the same code in two data types makes two rows.
    count_in(dev_err_codes_, std::pair{data_type, record->dev_err.key()}, record->dev_err, time);
    if (data_type == EXCEPTIONLOG_DATA_TYPE_LOG_RECORD)
        count_in(errtypes_, record->errtype.key(), record->errtype, time);
    if (!record->ports.empty()) {
        const Key layer = record->layer.key();
        // One entry counts once for each port listed. An entry with ports 1 and 4 adds to two
        // rows, so the rows of this table can add up to more than the number of entries.
        for (const unsigned port : record->ports)
            count_in(ports_, std::pair{layer, static_cast<std::int32_t>(port)}, record->layer, time);
    }
}

// `skipped` is empty for an entry that can be shown. A skipped entry raises only the two totals
// and enters no table and no span of time.
void Summary::add(const Entry &entry, const std::string &skipped)
{
    ++entries_;
    if (!entry.unreadable.empty() || !skipped.empty()) {
        ++skipped_;
        return;
    }
    const Stamp time{entry.stamp.sec, entry.stamp.usec};
    // Without a known layout the bytes are not decoded, and the entry is counted by data type,
    // time and device name alone.
    if (kind_of(entry.data_type) == nullptr) {
        count(entry.data_type, time, entry.device, nullptr);
        return;
    }
    keys_.clear();
    RecordKeysSink sink(keys_);
    // The decoder is given a pointer without a size, so an entry too short for its layout has to
    // be turned away above by way of `skipped`.
    members::record_members(sink, entry.data_type, entry.bytes.data());
    count(entry.data_type, time, entry.device, &keys_);
}

void Summary::add(const ordered_json &entry)
{
    ++entries_;
    if (entry.contains("skipped")) {
        ++skipped_;
        return;
    }
    // Comes after the test for skipped entries, so the number of captured ones leaves those out.
    if (entry.contains("line"))
        ++captured_;
    const auto device = entry.find("device");
    // A view into the entry's own JSON, which lives until count() is done. A device that is
    // missing or not a string becomes an empty name and is counted as unnamed.
    const std::string_view named_device =
        device != entry.end() && device->is_string() ? std::string_view(device->get_ref<const std::string &>())
                                                     : std::string_view();
    // at() throws where the member is missing, so every entry that is not skipped must carry a
    // data type.
    const std::int32_t data_type = entry.at("data_type").get<std::int32_t>();
    const auto record = entry.find("record");
    if (record == entry.end() || !record->is_object()) {
        count(data_type, time_of(entry), named_device, nullptr);
        return;
    }
    keys_.clear();
    // The sink is needed only for this one call; what it gathers stays in keys_.
    RecordKeysSink(keys_).members_of(*record);
    count(data_type, time_of(entry), named_device, &keys_);
}

ordered_json Summary::json() const
{
    ordered_json j;
    j["entries"] = entries_;
    j["skipped"] = skipped_;
    j["captured"] = captured_;
    j["first"] = all_.timed != 0 ? stamp_json(all_.first) : ordered_json(nullptr);
    j["last"] = all_.timed != 0 ? stamp_json(all_.last) : ordered_json(nullptr);
    // ordered_json holds its members in a vector, and adding a key may move the earlier ones. The
    // reference to each array must therefore be used up before the next member of `j` is made, as
    // it is in each block below.
    ordered_json &data_types = j["data_types"] = ordered_json::array();
    for (const auto &[data_type, tally] : data_types_) {
        const DataKind *kind = kind_of(data_type);
        data_types.push_back(row_json(
            {{"data_type", data_type}, {"name", kind != nullptr ? ordered_json(kind->name) : ordered_json(nullptr)}},
            tally));
    }
    ordered_json &names = j["device_names"] = ordered_json::array();
    for (const auto &[name, tally] : device_names_)
        names.push_back(row_json({{"device", name}}, tally));
    // Entries without a device name come last, as a single row with a null device, and only if
    // there are such entries.
    if (unnamed_.entries != 0)
        names.push_back(row_json({{"device", nullptr}}, unnamed_));
    ordered_json &devices = j["devices"] = ordered_json::array();
    for (const auto &[key, named] : devices_)
        devices.push_back(row_json({{"dev_id", code_json(key)}, {"dev_name", json_of(named.name)}}, named.tally));
    ordered_json &codes = j["dev_err_codes"] = ordered_json::array();
    for (const auto &[key, named] : dev_err_codes_)
        codes.push_back(row_json({{"data_type", key.first},
                                  {"dev_err_code", code_json(key.second)},
                                  {"dev_err_name", json_of(named.name)}},
                                 named.tally));
    ordered_json &errtypes = j["errtypes"] = ordered_json::array();
    for (const auto &[key, named] : errtypes_)
        errtypes.push_back(
            row_json({{"errtype", code_json(key)}, {"errtype_text", json_of(named.name)}}, named.tally));
    ordered_json &ports = j["ports"] = ordered_json::array();
    // The key is a pair of layer and port, and the name kept with it is that of the layer.
    for (const auto &[key, named] : ports_)
        ports.push_back(row_json({{"phy_port_layer", code_json(key.first)},
                                  {"phy_port_layer_name", json_of(named.name)},
                                  {"port", key.second}},
                                 named.tally));
    return j;
}

std::string Summary::text() const
{
    std::string text = "Entries: " + std::to_string(entries_);
    if (skipped_ != 0)
        text += " (" + std::to_string(skipped_) + " skipped: not read, or too short for their layout)";
    text += '\n';
    if (captured_ != 0)
        text += "Of console captures: " + std::to_string(captured_) +
                ", counted by their texts where they lack the codes (rows without a code)\n";
    if (all_.timed != 0)
        text += "First:   " + codec::utc_text(all_.first.sec) + "\nLast:    " + codec::utc_text(all_.last.sec) + '\n';

    Table data_types(heading_with_tally({"data_type", "name"}), alignment({true, false}));
    for (const auto &[data_type, tally] : data_types_) {
        const DataKind *kind = kind_of(data_type);
        // The table shows the title of the data type, where the JSON form gives its name.
        std::vector<std::string> row = {std::to_string(data_type), kind != nullptr ? kind->title : ""};
        Table::tally_cells(row, tally);
        data_types.add(std::move(row));
    }
    add_section(text, "By data type", data_types_.empty(), data_types);

    Table names(heading_with_tally({"device"}), alignment({false}));
    for (const auto &[name, tally] : device_names_) {
        std::vector<std::string> row = {name};
        Table::tally_cells(row, tally);
        names.add(std::move(row));
    }
    if (unnamed_.entries != 0) {
        std::vector<std::string> row = {none_given};
        Table::tally_cells(row, unnamed_);
        names.add(std::move(row));
    }
    // An entry that is counted goes either to a named row or to the unnamed one, so this table is
    // empty only when no entry was counted at all.
    add_section(text, "By device name", all_.entries == 0, names);

    Table devices(heading_with_tally({"dev_id", "dev_name"}), alignment({true, false}));
    for (const auto &[key, named] : devices_) {
        std::vector<std::string> row = {number_cell(key), name_cell(key, named)};
        Table::tally_cells(row, named.tally);
        devices.add(std::move(row));
    }
    add_section(text, "By device", devices_.empty(), devices);

    Table codes(heading_with_tally({"data_type", "dev_err_code", "dev_err_name"}), alignment({true, true, false}));
    for (const auto &[key, named] : dev_err_codes_) {
        // The data type also decides how the code is written, as code_text uses hex for log
        // records alone.
        std::vector<std::string> row = {std::to_string(key.first),
                                        key.second.by == Key::code ? code_text(key.first, key.second.value) : "",
                                        name_cell(key.second, named)};
        Table::tally_cells(row, named.tally);
        codes.add(std::move(row));
    }
    add_section(text, "By device error code", dev_err_codes_.empty(), codes);

    Table errtypes(heading_with_tally({"errtype", "errtype_text"}), alignment({true, false}));
    for (const auto &[key, named] : errtypes_) {
        std::vector<std::string> row = {number_cell(key), name_cell(key, named)};
        Table::tally_cells(row, named.tally);
        errtypes.add(std::move(row));
    }
    add_section(text, "By errtype (log records)", errtypes_.empty(), errtypes);

    Table ports(heading_with_tally({"phy_port_layer", "phy_port_layer_name", "port"}), alignment({true, false, true}));
    for (const auto &[key, named] : ports_) {
        // The port is part of the key and has a number in every row, unlike the layer, whose code
        // may be missing.
        std::vector<std::string> row = {number_cell(key.first), name_cell(key.first, named),
                                        std::to_string(key.second)};
        Table::tally_cells(row, named.tally);
        ports.add(std::move(row));
    }
    add_section(text, "By port", ports_.empty(), ports);
    return text;
}

void Summary::write(std::FILE *out, bool as_json) const
{
    // The JSON is written as one line. Bytes that are not valid UTF-8 are replaced in it, since
    // the default handler of dump() would throw on a damaged name and lose the whole summary.
    write_checked(out, as_json ? json().dump(-1, ' ', false, ordered_json::error_handler_t::replace) + '\n' : text());
}

} // namespace exlog::view
