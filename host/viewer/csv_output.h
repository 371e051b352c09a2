// --csv: the entries in their --json form (entry_to_json.h) as CSV after
// RFC 4180, one row per entry, for spreadsheets and CSV readers.
//
// The columns are fixed, whatever the entries, so that the rows of every
// input line up: source, entry, data_type, stamp_sec, stamp_usec,
// stamp_utc; then the fields and texts of a log record in the order of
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

#include <nlohmann/json.hpp>

namespace exlog::view {

// The columns in their order, as the header row names them.
std::span<const std::string_view> csv_columns();

// The header row and an entry's row, each with its CR LF.
std::string csv_header();
std::string csv_row(const nlohmann::ordered_json &entry);

// Rows written as the entries come, with the header row first unless left
// out; every write is checked (checked_output.h: throws WriteError). The
// header goes out with the first row, or at finish() when there was none,
// so that an input refused before its first entry leaves nothing written.
class CsvWriter {
public:
    CsvWriter(std::FILE *out, bool header);

    void write(const nlohmann::ordered_json &entry);
    // Writes the header row of a listing that had no entry.
    void finish();

private:
    void start();

    std::FILE *out_;
    bool header_;
    bool started_ = false;
};

} // namespace exlog::view
