// exceptionlog-shell: the show command of the exception-log plug-in, run as
// the device's command shell runs it, on the stand-in platform.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "exception_logger.h"
#include "log_files.h"
#include "message_transport.h"
#include "plugin_loader.h"
#include "sample_log.h"
#include "shell_options.h"

namespace {

using namespace exlog;
using shell::Failure;

constexpr int usage_status = 2;
constexpr char program[] = "exceptionlog-shell";

std::vector<unsigned char> logger_slots(const shell::ShellOptions &options)
{
    if (!options.json_log.empty())
        return shell::slots_from_json_file(options.json_log);
    if (!options.raw_log.empty())
        return shell::slots_from_raw_file(options.raw_log);
    return shell::sample_slots();
}

standin::LoggerAnswer answer_for(Failure failure)
{
    switch (failure) {
    case Failure::timeout:
        return standin::LoggerAnswer::none;
    case Failure::opcode:
        return standin::LoggerAnswer::other_opcode;
    case Failure::null_payload:
        return standin::LoggerAnswer::no_payload;
    default:
        return standin::LoggerAnswer::log;
    }
}

// Sets up the platform as the options ask, runs the command, and takes the
// platform down again before the result goes back.
int run(const shell::ShellOptions &options, std::vector<unsigned char> slots, shell::ShowCommand show)
{
    standin::Transport &transport = standin::transport();
    standin::TransportFaults faults;
    if (options.failure == Failure::bind)
        faults.bind_errno = standin::mts_errno::too_many_queues;
    if (options.failure == Failure::recv_error)
        faults.receive_errno = standin::mts_errno::io_error;
    transport.set_faults(faults);
    transport.set_receive_bound(options.receive_wait);

    // Without its logger, a request has nowhere to go: that is the failed send.
    std::optional<standin::ExceptionLogger> logger;
    if (options.failure != Failure::send)
        logger.emplace(transport, std::move(slots), answer_for(options.failure),
                       options.answer_opcode.value_or(standin::log_not_ready_opcode));

    if (options.time_zone)
        setenv("TZ", options.time_zone->c_str(), 1);
    tzset();

    const int result = show();
    std::fflush(stdout);
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    try {
        const shell::ShellOptions options = shell::parse_options(argc, argv);
        if (options.help) {
            std::fputs(shell::help_text(), stdout);
            return 0;
        }
        std::vector<unsigned char> slots = logger_slots(options);
        const std::string plugin =
            options.plugin.empty() ? shell::default_plugin_path(argv[0]) : options.plugin;
        const shell::ShowCommand show = shell::load_show_command(plugin);
        return run(options, std::move(slots), show);
    } catch (const shell::UsageError &e) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", program, e.what(), program);
    } catch (const shell::InputError &e) {
        std::fprintf(stderr, "%s: %s\n", program, e.what());
    } catch (const shell::LoadError &e) {
        std::fprintf(stderr, "%s: cannot load the plug-in: %s\n", program, e.what());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s: %s\n", program, e.what());
    }
    return usage_status;
}
