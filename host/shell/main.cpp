// exceptionlog-shell: the show command of the exception-log plug-in, run as
// the device's command shell runs it, on the stand-in platform.
#include <cstdio>
#include <optional>

#include "common/catalogue_option.h"
#include "standin/exception_logger.h"
#include "shell/log_files.h"
#include "standin/message_transport.h"
#include "shell/plugin_loader.h"
#include "common/program_version.h"
#include "shell/sample_log.h"
#include "shell/shell_options.h"
#include "common/standard_output.h"
#include "common/time_zone_option.h"

namespace {

using namespace exlog;

constexpr int exchange_failed = 1;
constexpr int usage_status = 2;
constexpr char program[] = "exceptionlog-shell";

// The slots of the log file given, each that the show command will hide
// although it is not free named on standard error, or the built-in log.
std::vector<unsigned char> logger_slots(const shell::ShellOptions &options)
{
    if (options.json_log.empty() && options.raw_log.empty())
        return shell::sample_slots();
    const std::string &path = options.json_log.empty() ? options.raw_log : options.json_log;
    std::vector<unsigned char> slots =
        options.json_log.empty() ? shell::slots_from_raw_file(path) : shell::slots_from_json_file(path);
    for (const std::string &note : shell::slots_not_shown(path, slots))
        std::fprintf(stderr, "%s: %s\n", program, note.c_str());
    return slots;
}

// Sets up the platform as the options ask, runs the command, and takes the
// platform down again before the result goes back.
int run(const shell::ShellOptions &options, std::vector<unsigned char> slots, shell::ShowCommand show)
{
    const shell::Failure &failure = *options.failure;
    standin::Transport &transport = standin::transport();
    transport.set_faults(standin::TransportFaults{failure.bind_errno, failure.receive_errno});
    transport.set_receive_bound(options.receive_wait);

    std::optional<standin::ExceptionLogger> logger;
    if (!failure.logger_absent)
        logger.emplace(transport, std::move(slots), failure.answer,
                       options.answer_opcode.value_or(standin::log_not_ready_opcode));

    const int result = show();
    host::flush_standard_output();
    return result;
}

// The plug-in's result as an exit status: 0 and 1 as they are, anything
// else, which an exit status might cut short, as 1.
int exit_status(int result)
{
    if (result == 0 || result == exchange_failed)
        return result;
    std::fprintf(stderr, "%s: exceptionlog_cli returned %d; exit status %d\n", program, result, exchange_failed);
    return exchange_failed;
}

int show_log(int argc, char **argv)
{
    try {
        const shell::ShellOptions options = shell::parse_options(argc, argv);
        if (options.help) {
            std::fputs(shell::help_text().c_str(), stdout);
            return 0;
        }
        if (options.version) {
            std::fputs(host::version_text(program).c_str(), stdout);
            return 0;
        }
        // TZ is set, and the catalogue read, while the process has a single
        // thread, before the logger's starts.
        host::use_time_zone(options.time_zone);
        const standin::Catalogue &catalogue = host::use_catalogue_option(options.catalogue);
        if (options.note_catalogue)
            std::fprintf(stderr, "%s: catalogue: %s (from %s)\n", program, catalogue.name.c_str(),
                         catalogue.file.c_str());
        std::vector<unsigned char> slots = logger_slots(options);
        const std::string plugin =
            options.plugin.empty() ? shell::default_plugin_path(argv[0]) : options.plugin;
        const shell::ShowCommand show = shell::load_show_command(plugin);
        return exit_status(run(options, std::move(slots), show));
    } catch (const shell::UsageError &e) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", program, e.what(), program);
    } catch (const host::TimeZoneError &e) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", program, e.what(), program);
    } catch (const host::CatalogueOptionError &e) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", program, e.what(), program);
    } catch (const standin::CatalogueError &e) {
        std::fprintf(stderr, "%s: %s\n", program, e.what());
    } catch (const shell::InputError &e) {
        std::fprintf(stderr, "%s: %s\n", program, e.what());
    } catch (const shell::LoadError &e) {
        std::fprintf(stderr, "%s: cannot load the plug-in: %s\n", program, e.what());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s: %s\n", program, e.what());
    }
    return usage_status;
}

} // namespace

int main(int argc, char **argv)
{
    host::buffer_standard_output();
    return host::close_standard_output(program, show_log(argc, argv));
}
