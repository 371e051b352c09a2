// Runs the selection and the sinks over entries in their --json form, one
// JSON object a line on standard input (what exceptionlog-view --json
// prints), with the viewer's options: --csv [--no-header], --summary
// [--json], --tail, --since, --until, --dev-id; without a sink it prints
// the entries chosen as it read them. The tests read its CSV back with a
// CSV reader and compare its summaries and selections with expected files.
// Exit status 0, or 2 with a message for a usage error, a line that is no
// JSON object, or output that cannot be written.
#include <cstdio>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "viewer/checked_output.h"
#include "viewer/csv_output.h"
#include "viewer/selection.h"
#include "common/standard_output.h"
#include "viewer/summary.h"
#include "viewer/view_options.h"

namespace {

using namespace exlog;
using nlohmann::ordered_json;

constexpr char program[] = "sinks_over_json_lines";

int run(int argc, char **argv)
{
    try {
        const view::ViewOptions options = view::parse_options(argc, argv);
        view::EntrySelection<ordered_json> selection(options);
        view::CsvWriter csv(stdout, options.csv_header);
        view::Summary summary;
        const auto emit = [&](ordered_json entry) {
            if (options.csv)
                csv.write(entry);
            else if (options.summary)
                summary.add(entry);
            else
                view::write_checked(stdout, entry.dump() + '\n');
        };
        std::string line;
        for (std::size_t number = 1; std::getline(std::cin, line); ++number) {
            ordered_json entry = ordered_json::parse(line);
            if (!entry.is_object())
                throw std::runtime_error("line " + std::to_string(number) + " is not a JSON object");
            view::EntryKeys keys;
            if (selection.needs_keys())
                keys = view::entry_keys(entry);
            else
                keys.skipped = entry.contains("skipped");
            selection.offer(keys, std::move(entry), emit);
        }
        selection.finish(emit);
        if (options.csv)
            csv.finish();
        if (options.summary)
            summary.write(stdout, options.json);
        return 0;
    } catch (const view::UsageError &e) {
        std::fprintf(stderr, "%s: %s\n", program, e.what());
    } catch (const view::WriteError &) {
        return 2; // close_standard_output says what was lost
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s: %s\n", program, e.what());
    }
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    return exlog::host::close_standard_output(program, run(argc, argv));
}
