// --summary: counts of the entries shown, instead of the entries, for a
// first look at the logs of many devices. Entries are counted by data type,
// by device name (the name of the device that logged them, where one is
// known), by device (dev_id, with dev_name), by device error code
// (dev_err_code of each data type, with a log record's dev_err_name), by
// errtype (log records, with errtype_text) and by port (each port of a log
// record's ports_affected and of a report's port_bit_map, with its
// phy_port_layer); each count with the first and the last time of its
// entries, and the whole with the first and the last of all. A skipped
// entry (not read, or too short for its layout) is counted as skipped and
// nowhere else.
//
// An entry's time is its stamp; a console capture's record outside a
// viewer's entry header has none, and its record's own time stands for it
// (none where the text gives neither). A console capture's record carries
// some codes and only the texts of others (errtype_text without errtype,
// phy_port_layer_name without phy_port_layer): it is counted by the code
// where its text carries the code, by the code's text where it carries only
// that (a row without a code), and apart (a row with neither) where it
// carries neither, as a record that broke off may.
//
// The counts are held in maps keyed by those codes and texts, so the memory
// is bounded by the codes that occur, whatever the number of entries.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "viewer/entry.h"

namespace exlog::view {

class Summary {
public:
    // An entry as it was read, its record decoded through the field table;
    // `skipped` says why it is not decoded, empty where it is (as for
    // entry_to_json()).
    void add(const Entry &entry, const std::string &skipped);
    // An entry in its --json form (entry_to_json.h), or a console capture's
    // (capture_source.h: it has a "line").
    void add(const nlohmann::ordered_json &entry);

    // One object: {"entries", "skipped", "captured", "first", "last",
    // "data_types", "device_names", "devices", "dev_err_codes", "errtypes",
    // "ports"}; "captured" counts the entries of console captures. Each list
    // is ordered by its codes, each element with its codes and texts as
    // --json names them ("device" for the device name), then "entries",
    // "first" and "last", a time as --json gives a stamp ({"sec", "usec",
    // "utc"}, null where no entry had one). A row counted by a text has
    // its code null; the row of those that carry neither has both null, as
    // has the row of the entries without a device name.
    nlohmann::ordered_json json() const;

    // The same as tables for a reader: times as UTC text, a log record's
    // dev_err_code in hex with (H) as the plug-in shows it, a code that a
    // row lacks blank.
    std::string text() const;

    // text(), or json() on one line, written with every write checked
    // (checked_output.h: throws WriteError).
    void write(std::FILE *out, bool as_json) const;

    struct Stamp {
        std::int32_t sec = 0;
        std::int32_t usec = 0;
        auto operator<=>(const Stamp &) const = default;
    };
    struct Tally {
        std::uint64_t entries = 0;
        std::uint64_t timed = 0; // those with a time, which first and last are of
        Stamp first;
        Stamp last;
        void add(const std::optional<Stamp> &time);
    };
    struct Named {
        std::optional<std::string> name; // none where --json has null
        Tally tally;
    };
    // What a row is counted by: a code, or where the entry lacks it the
    // code's text, or neither; in that order.
    struct Key {
        enum By : std::uint8_t { code, text, neither } by = code;
        std::int64_t value = 0;
        std::string text_value;
        auto operator<=>(const Key &) const = default;
    };

    // A code and its text as an entry gives them (what the record sinks
    // fill, reused from entry to entry).
    struct Given {
        bool has_code = false;
        std::int64_t code = 0;
        enum Text : std::uint8_t { absent, null, present } text = absent;
        std::string text_value;
        Key key() const;
        std::optional<std::string> name() const;
    };
    struct RecordKeys {
        Given device, dev_err, errtype, layer;
        bool ports_shown = false; // ports_affected, which a log record's port_bit_map gives way to
        std::vector<unsigned> ports;
        void clear();
    };

private:
    void count(std::int32_t data_type, const std::optional<Stamp> &time, std::string_view device,
               const RecordKeys *record);

    std::uint64_t entries_ = 0;
    std::uint64_t skipped_ = 0;
    std::uint64_t captured_ = 0;
    Tally all_;
    std::map<std::int32_t, Tally> data_types_;
    std::map<std::string, Tally, std::less<>> device_names_;
    Tally unnamed_; // the entries of no known device name
    std::map<Key, Named> devices_;
    std::map<std::pair<std::int32_t, Key>, Named> dev_err_codes_; // data type, code
    std::map<Key, Named> errtypes_;
    std::map<std::pair<Key, std::int32_t>, Named> ports_; // phy_port_layer, port
    RecordKeys keys_;
};

} // namespace exlog::view
