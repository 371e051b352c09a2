// --csv: the entries in their --json form (entry_to_json.h) as CSV after
// RFC 4180, one row per entry, for spreadsheets and CSV readers. A row is
// written straight from the entry's fields (entry_members.h), or from an
// entry's --json object (a console capture's, and the tests'), to the same
// cells.
//
// The columns are fixed, whatever the entries, so that the rows of every
// input line up: source, entry, device (the name of the device that logged
// it, where one is known), data_type, stamp_sec, stamp_usec, stamp_utc,
// catalogue; then the fields and texts of a log record in the order of
// --json, and those of a report that a log record lacks, in theirs
// (exception_type, exception_type_text, error_type, inband_port_bit_map);
// then bytes and skipped. Each field is named as --json names it; a
// report's error_type_text shares the log record's column. A member that an
// entry lacks (a report's errtype, a skipped entry's record) or that is null
// (a code without a catalogue text) is an empty cell. A port list is its
// port numbers separated by single spaces ("8 9 10 17"); numbers are
// decimal. A field holding a comma, a double quote, a CR or an LF is
// quoted, its quotes doubled; every row ends with CR LF. Text that is not
// well-formed UTF-8 has U+FFFD where --json puts it (utf8_text.h).
#pragma once

#include <cstddef>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "viewer/entry.h"

namespace exlog::view {

// The columns in their order, as the header row names them.
std::span<const std::string_view> csv_columns();

// The header row and an entry's row, each with its CR LF: of an entry in
// its --json form, or of an entry as it was read (`skipped` as for
// entry_to_json()).
std::string csv_header();
std::string csv_row(const nlohmann::ordered_json &entry);
std::string csv_row(const Entry &entry, const std::string &skipped);

// The cells of a row, one per column, their room kept from row to row.
class CsvCells {
public:
    CsvCells();
    void from_json(const nlohmann::ordered_json &entry);
    void from_entry(const Entry &entry, const std::string &skipped);
    // The row of the cells, appended to `row`, with its CR LF.
    void append_row(std::string &row) const;

private:
    std::vector<std::string> cells_;
};

// Rows written as the entries come, with the header row first unless left
// out; every write is checked (checked_output.h: throws WriteError). The
// header goes out with the first row, or at finish() when there was none,
// so that an input refused before its first entry leaves nothing written.
class CsvWriter {
public:
    CsvWriter(std::FILE *out, bool header);

    void write(const nlohmann::ordered_json &entry);
    void write(const Entry &entry, const std::string &skipped);
    // Writes the header row of a listing that had no entry.
    void finish();

private:
    void start();

    void write_cells();

    std::FILE *out_;
    bool header_;
    bool started_ = false;
    CsvCells cells_;
    std::string row_;
};

} // namespace exlog::view
