// The two port lists on their typical and extreme maps. They print
// nothing, so they have no floor: what counts is that the time grows with
// the text alone and that every bit of a map is read once.
#include <benchmark/benchmark.h>

#include "exception_report_layout.h"
#include "exceptionlog.h"
#include "port_lists.h"
#include "record/record_encoder.h"
#include "run_list.h"

namespace exlog::bench {

namespace {

bool no_port(unsigned)
{
    return false;
}
bool every_port(unsigned)
{
    return true;
}
bool odd_port(unsigned port)
{
    return port % 2 == 1;
}
bool sparse_port(unsigned port)
{
    return port == 1 || port == 3 || port == 33 || port == 64;
}
// Every third port from port 2 left out: port 1 and the pairs 3-4 ... 63-64.
bool longest_range_list_port(unsigned port)
{
    return port % 3 != 2;
}
// Every third port left out: 1-2, 4-5 ... 511-512.
bool longest_512_list_port(unsigned port)
{
    return port % 3 != 0;
}

std::uint64_t range_map(bool (*is_set)(unsigned))
{
    std::uint64_t map = 0;
    for (unsigned port = 1; port <= 64; ++port)
        if (is_set(port))
            codec::add_range_list_port(map, port);
    return map;
}

codec::ReportBytes report_with(bool (*is_set)(unsigned), unsigned last_port = 512)
{
    codec::ReportFields fields;
    for (unsigned port = 1; port <= last_port; ++port)
        if (is_set(port))
            codec::add_report_port(fields.port_bit_map, port);
    return codec::encode(fields);
}

// How many times the 512-port list reads a word of this map: the list's own
// run finder and formatter, with a counting word reader. Eight, one per
// word, is every bit read once.
std::size_t word_reads_of_512_port_list(const unsigned char *record)
{
    std::size_t reads = 0;
    char buf[compact_list_capacity];
    write_run_list(buf, sizeof buf, compact_list_style, report::port_bit_map.words, [&](std::size_t k) {
        ++reads;
        return word_at(record, report::port_bit_map, k);
    });
    return reads;
}

void count_chars(benchmark::State &state, std::size_t chars)
{
    const auto n = static_cast<double>(chars);
    state.counters["chars"] = n;
    if (chars > 0)
        state.counters["per_char"] =
            benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void port_range_list(benchmark::State &state, bool (*is_set)(unsigned))
{
    std::uint64_t map = range_map(is_set);
    char buf[range_list_capacity];
    std::int32_t length = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map);
        length = get_port_num_string_from_bit_map(map, buf);
        benchmark::DoNotOptimize(length);
        benchmark::ClobberMemory();
    }
    count_chars(state, static_cast<std::size_t>(length));
}

void time_512_port_list(benchmark::State &state, const codec::ReportBytes &report)
{
    const unsigned char *record = report.data();
    char buf[compact_list_capacity];
    std::size_t length = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(record);
        length = write_512_port_list(record, report::port_bit_map, buf);
        benchmark::DoNotOptimize(length);
        benchmark::ClobberMemory();
    }
    count_chars(state, length);
    state.counters["word_reads"] = static_cast<double>(word_reads_of_512_port_list(record));
}

void port_list_512(benchmark::State &state, bool (*is_set)(unsigned))
{
    time_512_port_list(state, report_with(is_set));
}

// The longest map's pattern over its first ports only: as the list grows,
// the time per character stays the same.
void port_list_512_longest_up_to(benchmark::State &state)
{
    time_512_port_list(state, report_with(longest_512_list_port, static_cast<unsigned>(state.range(0))));
}

} // namespace

BENCHMARK_CAPTURE(port_range_list, empty, no_port);
BENCHMARK_CAPTURE(port_range_list, sparse, sparse_port);
BENCHMARK_CAPTURE(port_range_list, full, every_port);
BENCHMARK_CAPTURE(port_range_list, longest, longest_range_list_port);

BENCHMARK_CAPTURE(port_list_512, empty, no_port);
BENCHMARK_CAPTURE(port_list_512, full, every_port);
BENCHMARK_CAPTURE(port_list_512, every_odd, odd_port);
BENCHMARK_CAPTURE(port_list_512, longest, longest_512_list_port);
BENCHMARK(port_list_512_longest_up_to)->Arg(64)->Arg(128)->Arg(256)->Arg(512);

} // namespace exlog::bench
