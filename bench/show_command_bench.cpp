// The show command end to end through the platform double, over answers
// of 1 to 100 000 in-use records: against the banners and records that it
// prints, and its cost per record in a large answer against a small one.
#include <benchmark/benchmark.h>

#include "exceptionlog.h"
#include "floors.h"
#include "paired_rounds.h"
#include "same_output.h"
#include "samples.h"
#include "scripted_platform.h"

namespace exlog::bench {

namespace {

// Records per round at least, so that a round of a small answer is long
// enough for the clock.
constexpr std::size_t records_per_round = 64;

void answer_with(std::size_t records)
{
    const std::vector<unsigned char> &answer = answer_of(records);
    scripted::Script &script = scripted::script();
    script = scripted::Script{};
    script.payload = answer.data();
    script.payload_size = static_cast<std::uint32_t>(answer.size());
}

void count_records(benchmark::State &state, std::size_t records)
{
    const auto n = static_cast<double>(records);
    state.counters["records"] = n;
    state.counters["records_per_s"] = benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate);
}

void show_command(benchmark::State &state)
{
    const auto records = static_cast<std::size_t>(state.range(0));
    const auto &samples = log_record_samples();
    answer_with(samples.size());
    if (!print_the_same([] { exceptionlog_display(); }, [&] { print_log(samples, samples.size()); })) {
        state.SkipWithError("the floor prints another text than the plug-in");
        return;
    }
    answer_with(records);
    const std::size_t calls = (records_per_round + records - 1) / records;
    const PairedTimes times = time_in_rounds(
        state,
        [calls] {
            for (std::size_t i = 0; i < calls; ++i)
                benchmark::DoNotOptimize(exceptionlog_display());
        },
        [calls, records, &samples] {
            for (std::size_t i = 0; i < calls; ++i)
                print_log(samples, records);
        });
    count_against_floor(state, times, static_cast<double>(calls * records));
    count_records(state, calls * records);
}

// The cost per record of an answer of `large` records against that of
// `small` records, over the same number of records in each round.
void show_command_scaling(benchmark::State &state)
{
    const auto large = static_cast<std::size_t>(state.range(0));
    const auto small = static_cast<std::size_t>(state.range(1));
    const std::vector<unsigned char> &large_answer = answer_of(large);
    const std::vector<unsigned char> &small_answer = answer_of(small);
    scripted::script() = scripted::Script{};
    const auto show = [](const std::vector<unsigned char> &answer, std::size_t calls) {
        scripted::Script &script = scripted::script();
        script.payload = answer.data();
        script.payload_size = static_cast<std::uint32_t>(answer.size());
        for (std::size_t i = 0; i < calls; ++i)
            benchmark::DoNotOptimize(exceptionlog_display());
    };
    const PairedTimes times = time_in_rounds(
        state, [&] { show(large_answer, 1); }, [&] { show(small_answer, large / small); });
    state.counters["ns_per_record"] = times.first_seconds * 1e9 / static_cast<double>(large);
    state.counters["small_ns_per_record"] = times.second_seconds * 1e9 / static_cast<double>(large);
    state.counters["ratio"] = times.ratio;
}

} // namespace

BENCHMARK(show_command)
    ->Arg(1)
    ->Arg(100)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->MinTime(2)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(show_command_scaling)->Args({100000, 100})->UseManualTime()->MinTime(2)->Unit(benchmark::kMillisecond);

} // namespace exlog::bench
