// The streaming JSON reader over JSON Lines of 10 000 to 1 000 000 small
// entries, from memory: the time per entry stays the same as the input
// grows (a measurement, not a test).
#include <string>

#include <benchmark/benchmark.h>

#include "text/byte_source.h"
#include "json/json_stream.h"

namespace exlog::bench {

namespace {

// One log record a line, as a device's log gathered with many others.
std::string generated_lines(std::size_t entries)
{
    std::string text;
    for (std::size_t i = 0; i < entries; ++i)
        text += "{\"dev_id\": " + std::to_string(i % 65536) +
                ", \"errtype\": 3, \"description\": \"port down\", \"port_bit_map\": [8, 9], \"time_sec\": " +
                std::to_string(1700000000 + i) + "}\n";
    return text;
}

void json_stream_lines(benchmark::State &state)
{
    const auto entries = static_cast<std::size_t>(state.range(0));
    const std::string text = generated_lines(entries);
    std::size_t read = 0;
    for (auto _ : state) {
        codec::MemorySource source(text);
        codec::JsonStream stream(source);
        codec::JsonEntry entry;
        read = 0;
        while (stream.next(entry))
            ++read;
        benchmark::DoNotOptimize(entry.value());
    }
    if (read != entries)
        state.SkipWithError("the reader did not give every entry");
    const auto n = static_cast<double>(entries);
    state.counters["entries"] = n;
    state.counters["per_entry"] =
        benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

} // namespace

BENCHMARK(json_stream_lines)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace exlog::bench
