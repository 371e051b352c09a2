/*
 * Gathers the per-record counters of the benchmark runs while the normal console report goes on,
 * then prints a summary table for each kind of reference. The library calls ReportRuns as results
 * come in and Finalize after the last; between them the values wait by benchmark name and
 * reference counter. A run that ended in an error adds no figures but marks the whole report as
 * failed.
 */
#include "ratio_reporter.h"

#include <algorithm>
#include <cstdio>

namespace exlog::bench {

namespace {

// The counters that paired_rounds.h sets, and the names of the references.
constexpr char ns_per_record[] = "ns_per_record";
constexpr char ratio[] = "ratio";
// Finalize names its sections by these same strings, so a counter added here shows up only once a
// section there asks for it.
constexpr const char *references[] = {"floor_ns_per_record", "small_ns_per_record", "reference_ns_per_record"};

// The benchmark and its arguments, without the settings of the run.
std::string name_of(const benchmark::BenchmarkReporter::Run &run)
{
    // Leaves out suffixes such as /manual_time; a function f with the argument 64 becomes f/64.
    return run.run_name.args.empty() ? run.run_name.function_name
                                     : run.run_name.function_name + "/" + run.run_name.args;
}

// Sorts its own copy and needs at least one value. 1, 4, 2 give 2; 1, 2, 4, 10 give 3.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string with_unit(double ns)
{
    char text[32];
    if (ns >= 1e6)
        std::snprintf(text, sizeof text, "%.3f ms", ns / 1e6);
    else if (ns >= 1e3)
        std::snprintf(text, sizeof text, "%.3f us", ns / 1e3);
    else
        std::snprintf(text, sizeof text, "%.1f ns", ns);
    return text;
}

} // namespace

RatioReporter::RatioReporter(std::ostream &out) : ConsoleReporter(OO_Tabular)
{
    // The base class keeps only the address, so the stream must outlive the reporter.
    SetOutputStream(&out);
}

void RatioReporter::ReportRuns(const std::vector<Run> &runs)
{
    // Every repetition counts once: the repetitions themselves when they are
    // reported, their median otherwise.
    const bool repetitions_reported = std::any_of(runs.begin(), runs.end(), [](const Run &run) {
        return run.run_type == Run::RT_Iteration && !run.error_occurred;
    });
    for (const Run &run : runs) {
        if (run.error_occurred) {
            failed_ = true;
            continue;
        }
        // Mean, median and the like are derived from the repetitions, so counting them too would
        // weigh the same measurements twice.
        const bool counted = repetitions_reported ? run.run_type == Run::RT_Iteration
                                                  : run.aggregate_name == "median";
        const auto found_ratio = run.counters.find(ratio);
        const auto found_ns = run.counters.find(ns_per_record);
        if (!counted || found_ratio == run.counters.end() || found_ns == run.counters.end())
            continue;
        for (const char *reference : references) {
            const auto found_reference = run.counters.find(reference);
            if (found_reference == run.counters.end())
                continue;
            const std::string name = name_of(run);
            // Checked before figures_[name] below creates the entry, so each name enters order_
            // once. The map alone would list the benchmarks alphabetically, not as they ran.
            if (figures_.find(name) == figures_.end())
                order_.push_back(name);
            Figures &f = figures_[name][reference];
            f.ns_per_record.push_back(found_ns->second.value);
            f.reference_ns_per_record.push_back(found_reference->second.value);
            f.ratio.push_back(found_ratio->second.value);
        }
    }
    // The console gets all runs, also the failed and uncounted ones.
    ConsoleReporter::ReportRuns(runs);
}

void RatioReporter::print_section(std::ostream &out, const char *title, const char *reference_counter) const
{
    bool printed_title = false;
    char line[160];
    for (const std::string &name : order_) {
        const auto by_reference = figures_.find(name)->second;
        const auto found = by_reference.find(reference_counter);
        if (found == by_reference.end())
            continue;
        // The title waits for the first row, so a section without benchmarks prints nothing.
        if (!printed_title) {
            out << '\n' << title << '\n';
            std::snprintf(line, sizeof line, "%-34s %14s %14s %8s\n", "benchmark", "per record", "reference",
                          "ratio");
            out << line;
            printed_title = true;
        }
        const Figures &f = found->second;
        // The last column is the median of the ratios, so dividing the two times beside it need
        // not give the same number.
        std::snprintf(line, sizeof line, "%-34s %14s %14s %8.3f\n", name.c_str(),
                      with_unit(median(f.ns_per_record)).c_str(),
                      with_unit(median(f.reference_ns_per_record)).c_str(), median(f.ratio));
        out << line;
    }
}

void RatioReporter::Finalize()
{
    std::ostream &out = GetOutputStream();
    print_section(out, "Against the floor (thread CPU time; ratio: median of paired rounds):",
                  "floor_ns_per_record");
    print_section(out, "Show command, a large answer against a small one (cost per record):",
                  "small_ns_per_record");
    print_section(out, "A log read from text, against the same log read as binary or JSON Lines:",
                  "reference_ns_per_record");
    out.flush();
}

} // namespace exlog::bench
