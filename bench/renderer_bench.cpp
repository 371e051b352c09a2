// The two renderers and the stored-entry callback on realistic records,
// each against its floor, in alternating rounds of the same records.
#include <benchmark/benchmark.h>

#include "exceptionlog.h"
#include "floors.h"
#include "paired_rounds.h"
#include "same_output.h"
#include "samples.h"
#include "scripted_platform.h"

namespace exlog::bench {

namespace {

// Records per round: the samples in turn, long enough a batch that the
// clock's own cost disappears in it.
constexpr std::size_t records_per_round = 64;

// Renders the samples in turn with the plug-in and with the floor, after
// checking that the floor prints what the plug-in prints for each of them.
template <class Sample, class PlugIn, class Floor>
void against_floor(benchmark::State &state, const std::vector<Sample> &samples, PlugIn plug_in, Floor floor)
{
    scripted::script() = scripted::Script{};
    const auto all = [&samples](auto render) {
        return [&samples, render] {
            for (std::size_t i = 0; i < samples.size(); ++i)
                render(samples[i], i);
        };
    };
    if (!print_the_same(all(plug_in), all(floor))) {
        state.SkipWithError("the floor prints another text than the plug-in");
        return;
    }
    const auto round = [&samples](auto render) {
        return [&samples, render] {
            for (std::size_t i = 0; i < records_per_round; ++i)
                render(samples[i % samples.size()], i);
        };
    };
    const PairedTimes times = time_in_rounds(state, round(plug_in), round(floor));
    count_against_floor(state, times, records_per_round);
}

const StampSample &stamp_for(std::size_t i)
{
    return stamp_samples()[i % stamp_samples().size()];
}

void log_record(benchmark::State &state)
{
    against_floor(
        state, log_record_samples(),
        [](const LogRecordSample &s, std::size_t) { display_one_exception_log(s.bytes.data()); },
        [](const LogRecordSample &s, std::size_t) { print_log_record(s.decoded); });
}

void report(benchmark::State &state)
{
    against_floor(
        state, report_samples(),
        [](const ReportSample &s, std::size_t) { display_one_exception_report(s.bytes.data()); },
        [](const ReportSample &s, std::size_t) { print_report(s.decoded); });
}

void stored_log_record(benchmark::State &state)
{
    against_floor(
        state, log_record_samples(),
        [](const LogRecordSample &s, std::size_t i) {
            exceptionlog_display_func(EXCEPTIONLOG_DATA_TYPE_LOG_RECORD, &stamp_for(i).stamp, s.bytes.data());
        },
        [](const LogRecordSample &s, std::size_t i) {
            print_stamp_header(stamp_for(i));
            print_log_record(s.decoded);
        });
}

void stored_report(benchmark::State &state)
{
    against_floor(
        state, report_samples(),
        [](const ReportSample &s, std::size_t i) {
            exceptionlog_display_func(EXCEPTIONLOG_DATA_TYPE_REPORT, &stamp_for(i).stamp, s.bytes.data());
        },
        [](const ReportSample &s, std::size_t i) {
            print_stamp_header(stamp_for(i));
            print_report(s.decoded);
        });
}

} // namespace

BENCHMARK(log_record)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(report)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(stored_log_record)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(stored_report)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace exlog::bench
