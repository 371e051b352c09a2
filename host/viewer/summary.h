// --summary: counts of the entries shown, instead of the entries, for a
// first look at the logs of many devices. Entries are counted by data type,
// by device (dev_id, with dev_name), by device error code (dev_err_code of
// each data type, with a log record's dev_err_name), by errtype (log
// records, with errtype_text) and by port (each port of a log record's
// ports_affected and of a report's port_bit_map, with its phy_port_layer);
// each count with the first and the last stamp of its entries, and the
// whole with the first and the last of all. A skipped entry (not read, or
// too short for its layout) is counted as skipped and nowhere else.
//
// The counts are held in maps keyed by those codes, so the memory is
// bounded by the codes that occur, whatever the number of entries.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace exlog::view {

class Summary {
public:
    // An entry in its --json form (entry_to_json.h).
    void add(const nlohmann::ordered_json &entry);

    // One object: {"entries", "skipped", "first", "last", "data_types",
    // "devices", "dev_err_codes", "errtypes", "ports"}; each list ordered by
    // its codes, each element with its codes and texts as --json names
    // them, then "entries", "first" and "last", a stamp as --json gives one
    // ({"sec", "usec", "utc"}, null where no entry had one).
    nlohmann::ordered_json json() const;

    // The same as tables for a reader: times as UTC text, a log record's
    // dev_err_code in hex with (H) as the plug-in shows it.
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
        Stamp first;
        Stamp last;
        void add(const Stamp &stamp);
    };
    struct Named {
        std::optional<std::string> name; // none where --json has null
        Tally tally;
    };

private:
    std::uint64_t entries_ = 0;
    std::uint64_t skipped_ = 0;
    Tally all_;
    std::map<std::int32_t, Tally> data_types_;
    std::map<std::int32_t, Named> devices_;
    std::map<std::pair<std::int32_t, std::int64_t>, Named> dev_err_codes_; // data type, code
    std::map<std::int32_t, Named> errtypes_;
    std::map<std::pair<std::int32_t, std::int32_t>, Named> ports_; // phy_port_layer, port
};

} // namespace exlog::view
