// exceptionlog-view: stored exception-log entries printed by the plug-in, as
// the device's viewer of stored entries has them printed, or decoded as JSON.
// Each input is read as it comes and each entry printed as it is read.
#include <cstdio>
#include <memory>
#include <string>

#include "common/catalogue_option.h"
#include "viewer/checked_output.h"
#include "viewer/decoded_outputs.h"
#include "viewer/html_report.h"
#include "viewer/listing.h"
#include "viewer/pipeline.h"
#include "shell/plugin_loader.h"
#include "common/program_version.h"
#include "viewer/report.h"
#include "common/standard_output.h"
#include "viewer/time_zone.h"
#include "viewer/view_options.h"

namespace {

using namespace exlog;

constexpr char program[] = "exceptionlog-view";

// Diagnostics go to standard error in their place in the output.
void write_message(const std::string &line)
{
    // Entries still in the buffer would otherwise appear after a message about something that came
    // later.
    host::flush_standard_output();
    std::fprintf(stderr, "%s: %s\n", program, line.c_str());
}

// Gives the program's exit status. Exceptions derived from std::exception end here as a message
// and not_read, except WriteError, which brings no message of its own.
int view_entries(int argc, char **argv)
{
    try {
        view::ViewOptions options = view::parse_options(argc, argv);
        if (options.help) {
            std::fputs(view::help_text().c_str(), stdout);
            return view::all_shown;
        }
        if (options.version) {
            std::fputs(host::version_text(program).c_str(), stdout);
            return view::all_shown;
        }
        const std::string zone = view::use_time_zone(options.time_zone);
        // open_source names this zone in its note on a console capture; left empty, there would be
        // no note.
        options.zone_named = zone;
        const std::string catalogue = host::use_catalogue_option(options.catalogue).name;
        // The callback holds this by reference, so it sees the pointer once the page exists.
        // Messages before that go to standard error alone.
        view::HtmlReport *html = nullptr; // which repeats the messages
        view::Report report([&html](const std::string &line) {
            write_message(line);
            if (html != nullptr)
                html->heard(line);
        });
        // Declared after the report, so that it is destroyed first, while the report it was given
        // still lives.
        std::unique_ptr<view::EntrySink> sink;
        // The first match decides: --summary with --json makes a SummaryOutput that is told of the
        // JSON option, not a JsonOutput. Only the HTML page and the listing are given a plug-in
        // path.
        if (options.html) {
            const std::string plugin =
                options.plugin.empty() ? shell::default_plugin_path(argv[0]) : options.plugin;
            auto page = std::make_unique<view::HtmlReport>(
                report, *options.html, view::PageFacts{options.files, catalogue, zone, {}, 0}, plugin);
            // Taken before the move, which leaves `page` null; the object itself stays where it
            // is, so the pointer holds.
            html = page.get();
            sink = std::move(page);
        } else if (options.summary) {
            sink = std::make_unique<view::SummaryOutput>(report, options.json);
        } else if (options.csv) {
            sink = std::make_unique<view::CsvOutput>(report, options.csv_header);
        } else if (options.json) {
            sink = std::make_unique<view::JsonOutput>(report);
        } else {
            const std::string plugin =
                options.plugin.empty() ? shell::default_plugin_path(argv[0]) : options.plugin;
            sink = std::make_unique<view::Listing>(report, zone + "; catalogue: " + catalogue, plugin, options.slots);
        }
        view::view_inputs(options, *sink, report);
        return report.status();
    } catch (const view::UsageError &e) {
        host::flush_standard_output();
        std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", program, e.what(), program);
    } catch (const host::CatalogueOptionError &e) {
        host::flush_standard_output();
        std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", program, e.what(), program);
    } catch (const view::WriteError &) {
        return view::not_read; // close_standard_output says what was lost
    } catch (const shell::LoadError &e) {
        host::flush_standard_output();
        std::fprintf(stderr, "%s: cannot load the plug-in: %s\n", program, e.what());
    } catch (const std::exception &e) {
        // This handler has to stay last, or it would take the exceptions derived from
        // std::exception that the handlers above tell in their own way.
        host::flush_standard_output();
        std::fprintf(stderr, "%s: %s\n", program, e.what());
    }
    return view::not_read;
}

} // namespace

int main(int argc, char **argv)
{
    // Comes before view_entries, which may print at once, as for --help.
    host::buffer_standard_output();
    // The argument is evaluated first, so the sink and the report are already destroyed when
    // standard output is closed, and the status is passed on to that call.
    return host::close_standard_output(program, view_entries(argc, argv));
}
