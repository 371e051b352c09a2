// The viewer's command line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace exlog::view {

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// text: a console capture of the plug-in's listings (capture_source.h).
enum class InputFormat { automatic, binary, hex, json, text };

struct ViewOptions {
    std::vector<std::string> files; // "-" is standard input, as is no file at all
    // The --device in force for each of `files`, at the same index: empty
    // where none is.
    std::vector<std::string> file_devices;
    std::string device_of_input(std::size_t i) const
    {
        return i < file_devices.size() ? file_devices[i] : std::string();
    }
    InputFormat format = InputFormat::automatic;
    // For binary and hex input; a JSON entry names its own.
    std::optional<std::int32_t> data_type;
    bool slots = false;     // --type slots: the input is a whole log
    bool all_slots = false; // slots not in use are shown too
    std::optional<std::int32_t> stamp_sec;
    std::optional<std::int32_t> stamp_usec;
    std::optional<std::string> time_zone; // a TZ value
    // How the listing names the zone in use, once it is set: the zone in
    // which a console capture's times are read.
    std::string zone_named;
    std::optional<std::string> catalogue; // none: EXCEPTIONLOG_CATALOGUE, or the sample
    bool json = false;
    // The width at which a console capture's lines wrapped (0: none).
    std::size_t wrap_width = 80;
    // Output in CSV (csv_output.h); with csv_header its first row names the
    // columns (--no-header clears it).
    bool csv = false;
    bool csv_header = true;
    // Counts of the selected entries instead of the entries (summary.h).
    bool summary = false;
    // An HTML page of the selected entries to this file, "-" for standard
    // output (html_report.h).
    std::optional<std::string> html;
    // Which entries are shown (selection.h): the last `tail` of the whole
    // listing; stamps from `since` to `until`, both included; entries of
    // any of `dev_ids` (none: every device).
    std::optional<std::size_t> tail;
    std::optional<std::int32_t> since;
    std::optional<std::int32_t> until;
    std::vector<std::uint16_t> dev_ids;
    // --new-since: the input whose records are left out (new_since.h).
    std::optional<std::string> new_since;
    std::string new_since_device; // the --device in force where it was given

    // --sort time: the entries of all inputs in time order (time_sort.h).
    bool sort_by_time = false;

    // Processes that read the inputs side by side (parallel_inputs.h);
    // none: as many as the processors that the program may run on.
    std::optional<std::size_t> jobs;
    std::string plugin; // empty: the one beside the program
    bool help = false;
    bool version = false;
};

// Throws UsageError.
ViewOptions parse_options(int argc, const char *const argv[]);

std::string help_text();

} // namespace exlog::view
