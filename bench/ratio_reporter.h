// The console report of the benchmarks, followed by the figures that the
// budgets are about: each benchmark timed against a reference in paired
// rounds (its floor, or the show command over a small answer), per record
// and as a ratio.
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace exlog::bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::ostream &out);

    void ReportRuns(const std::vector<Run> &runs) override;
    void Finalize() override;

    bool failed() const { return failed_; }

private:
    // The counters of one benchmark, one value per repetition.
    struct Figures {
        std::vector<double> ns_per_record;
        std::vector<double> reference_ns_per_record;
        std::vector<double> ratio;
    };

    void print_section(std::ostream &out, const char *title, const char *reference_counter) const;

    // By benchmark and by the counter that names its reference.
    std::map<std::string, std::map<std::string, Figures>> figures_;
    std::vector<std::string> order_;
    bool failed_ = false;
};

} // namespace exlog::bench
