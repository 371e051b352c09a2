// exceptionlog-view: stored exception-log entries printed by the plug-in, as
// the device's viewer of stored entries has them printed, or decoded as JSON.
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "catalogue_option.h"
#include "data_types.h"
#include "entry_input.h"
#include "entry_json.h"
#include "hex_text.h"
#include "out_of_memory.h"
#include "plugin_loader.h"
#include "program_version.h"
#include "standard_output.h"
#include "stored_entry_plugin.h"
#include "time_zone.h"
#include "view_options.h"

namespace {

using namespace exlog;
using view::Entry;

constexpr char program[] = "exceptionlog-view";
// The exit statuses. The two print functions return one of the first two; view_entries returns the
// third for whatever is thrown inside it.
constexpr int all_shown = 0;
constexpr int some_not_shown = 1;
constexpr int usage_status = 2;

// Diagnostics go to standard error in their place in the listing.
void note(const Entry &entry, const std::string &what)
{
    host::flush_standard_output();
    if (entry.unreadable.empty())
        std::fprintf(stderr, "%s: %s: %s\n", program, entry.place.c_str(), what.c_str());
    else // named where its file has it
        std::fprintf(stderr, "%s: %s:%s; %s\n", program, entry.source.c_str(), entry.unreadable.c_str(),
                     what.c_str());
}

// Why an entry is too short for the plug-in to read, or nothing.
std::string too_short(const Entry &entry)
{
    // A data type without a kind has no minimum, so it gives no reason here even with no bytes at
    // all. The minimum itself is enough: with a min_size of 170, 169 bytes give a reason and 170
    // give none.
    const view::DataKind *kind = view::kind_of(entry.data_type);
    if (kind == nullptr || entry.bytes.size() >= kind->min_size)
        return {};
    return std::to_string(entry.bytes.size()) + " bytes, fewer than the " + std::to_string(kind->min_size) +
           " that a " + kind->title + " (data type " + std::to_string(entry.data_type) + ") needs";
}

int print_listing(const std::vector<Entry> &entries, const std::string &zone, const std::string &catalogue,
                  view::DisplayFunc display)
{
    static const unsigned char no_bytes = 0; // the entry of an empty file still has an address
    // Only ever raised: an entry shown later does not take back that an earlier one was not.
    int status = all_shown;
    std::printf("Time zone: %s; catalogue: %s\n", zone.c_str(), catalogue.c_str());
    for (const Entry &entry : entries) {
        // Settled before the length is looked at, so that an unreadable entry gets one message and
        // not a second one about its size.
        if (!entry.unreadable.empty()) {
            note(entry, "not shown");
            status = some_not_shown;
            continue;
        }
        if (const std::string reason = too_short(entry); !reason.empty()) {
            note(entry, reason + "; not shown");
            status = some_not_shown;
            continue;
        }
        // data() of an empty vector may be null, and the callback is to get an address in every
        // case.
        const unsigned char *data = entry.bytes.empty() ? &no_bytes : entry.bytes.data();
        const std::int32_t result = display(entry.data_type, &entry.stamp, data);
        host::flush_standard_output();
        // The callback has run by now, so the dump follows whatever it printed. Its result is not
        // looked at for such a data type, as the status is raised anyway.
        if (view::kind_of(entry.data_type) == nullptr) {
            std::fputs(entry.bytes.empty() ? "(no bytes)\n"
                                           : codec::format_hex_dump(entry.bytes.data(), entry.bytes.size()).c_str(),
                       stdout);
            status = some_not_shown;
        } else if (result != 0) {
            note(entry, "exceptionlog_display_func returned " + std::to_string(result));
            status = some_not_shown;
        }
    }
    return status;
}

// Every entry gives a line, the unreadable and the short ones too, so the output has as many
// objects as there are entries.
int print_json(const std::vector<Entry> &entries)
{
    int status = all_shown;
    for (const Entry &entry : entries) {
        const std::string reason = too_short(entry);
        if (!entry.unreadable.empty())
            note(entry, "not decoded");
        else if (!reason.empty())
            note(entry, reason + "; not decoded");
        // A data type without a kind raises the status without a message, unlike the two cases
        // above.
        if (!entry.unreadable.empty() || !reason.empty() || view::kind_of(entry.data_type) == nullptr)
            status = some_not_shown;
        // Descriptions are bytes; any that are not UTF-8 show as U+FFFD.
        const std::string line =
            view::entry_json(entry, reason).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        // dump escapes control characters and adds no line breaks of its own, so the text holds no
        // NUL that would cut it short at %s and each object stays on one line.
        std::printf("%s\n", line.c_str());
        host::flush_standard_output();
    }
    return status;
}

int view_entries(int argc, char **argv)
{
    try {
        const view::ViewOptions options = view::parse_options(argc, argv);
        // Answered before the zone, the catalogue and the files are touched, so a fault in one of
        // those cannot keep the help or the version from showing.
        if (options.help) {
            std::fputs(view::help_text(), stdout);
            return all_shown;
        }
        if (options.version) {
            std::fputs(host::version_text(program).c_str(), stdout);
            return all_shown;
        }
        // Set before the plug-in prints anything, as its ctime reads the zone from TZ.
        const std::string zone = view::use_time_zone(options.time_zone);
        const std::string catalogue = host::use_catalogue_option(options.catalogue).name;
        // Every file is read before the first entry is printed, so an InputError in the last file
        // leaves standard output empty.
        std::vector<Entry> entries;
        for (const std::string &file : options.files)
            host::read_naming_file<view::InputError>(file == "-" ? "standard input" : file, [&] {
                for (Entry &entry : view::read_entries(file, options))
                    entries.push_back(std::move(entry));
            });
        if (options.json)
            return print_json(entries);
        // Reached only for a listing: --json has returned above and needs no plug-in.
        const std::string plugin = options.plugin.empty() ? shell::default_plugin_path(argv[0]) : options.plugin;
        // load_display_func is an argument, so it runs before the listing's first line; a plug-in
        // that does not load leaves nothing printed.
        return print_listing(entries, zone, catalogue, view::load_display_func(plugin));
    } catch (const view::UsageError &e) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", program, e.what(), program);
    } catch (const host::CatalogueOptionError &e) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", program, e.what(), program);
    } catch (const view::InputError &e) {
        std::fprintf(stderr, "%s: %s\n", program, e.what());
    } catch (const shell::LoadError &e) {
        std::fprintf(stderr, "%s: cannot load the plug-in: %s\n", program, e.what());
    } catch (const std::exception &e) {
        // Handlers are tried in order, so this general one stands last and takes what those above
        // did not.
        std::fprintf(stderr, "%s: %s\n", program, e.what());
    }
    return usage_status;
}

} // namespace

int main(int argc, char **argv)
{
    // The argument is evaluated first, so standard output is closed after all printing is done,
    // and the exit status is what close_standard_output returns.
    return host::close_standard_output(program, view_entries(argc, argv));
}
