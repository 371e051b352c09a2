// Times two pieces of code in alternating rounds, so that both see the
// same machine: on a shared host the speed of the processor changes from
// one second to the next, and a ratio of two separate runs takes that
// change for a cost. Each round times a batch of one and a batch of the
// other, in alternating order, with the thread's CPU clock, which leaves
// out the time given to other processes; the ratio is the median of the
// rounds'.
#pragma once

#include <algorithm>
#include <ctime>
#include <vector>

#include <benchmark/benchmark.h>

namespace exlog::bench {

struct PairedTimes {
    double first_seconds = 0;  // per round, on average
    double second_seconds = 0; // per round, on average
    double ratio = 0;          // median of first / second
};

inline double thread_cpu_seconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// One round per iteration; the iteration's time is the first batch's, so
// register the benchmark with UseManualTime().
template <class First, class Second>
PairedTimes time_in_rounds(benchmark::State &state, First first, Second second)
{
    std::vector<double> ratios;
    double first_total = 0;
    double second_total = 0;
    bool first_leads = true;
    for (auto _ : state) {
        const double t0 = thread_cpu_seconds();
        if (first_leads)
            first();
        else
            second();
        const double t1 = thread_cpu_seconds();
        if (first_leads)
            second();
        else
            first();
        const double t2 = thread_cpu_seconds();
        const double first_time = first_leads ? t1 - t0 : t2 - t1;
        const double second_time = first_leads ? t2 - t1 : t1 - t0;
        first_leads = !first_leads;

        state.SetIterationTime(first_time);
        first_total += first_time;
        second_total += second_time;
        if (second_time > 0)
            ratios.push_back(first_time / second_time);
    }
    PairedTimes times;
    if (ratios.empty())
        return times;
    const auto rounds = static_cast<double>(state.iterations());
    times.first_seconds = first_total / rounds;
    times.second_seconds = second_total / rounds;
    std::nth_element(ratios.begin(), ratios.begin() + static_cast<long>(ratios.size() / 2), ratios.end());
    times.ratio = ratios[ratios.size() / 2];
    return times;
}

// The counters of a benchmark against its floor, per record: the plug-in's
// time, the floor's and their ratio.
inline void count_against_floor(benchmark::State &state, const PairedTimes &times, double records)
{
    state.counters["ns_per_record"] = times.first_seconds * 1e9 / records;
    state.counters["floor_ns_per_record"] = times.second_seconds * 1e9 / records;
    state.counters["ratio"] = times.ratio;
}

} // namespace exlog::bench
