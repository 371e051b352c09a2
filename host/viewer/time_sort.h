// --sort time: the entries of all inputs in the order of their times, in
// memory that does not grow with their number. Entries are held in their
// spilled form (entry_spill.h) up to a bound; past it, those held are
// sorted and written as a run to a temporary file, and at the end the runs
// are merged. Runs merge sort_fan_in at a time: as soon as that many runs
// of one pass are written they become one run of the next, so that the
// files open stay few whatever the input (sort_fan_in for each pass, and a
// pass for each sort_fan_in-fold of runs).
//
// The order: entries without a time first, then by time; entries of equal
// times (or without one) in the order added.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "viewer/entry.h"
#include "viewer/view_options.h"

namespace exlog::view {

// A temporary file that could not be made, written or read: the message
// names its directory.
class SortError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The bytes of entries held before a run is written: 16 MiB, or for the
// tests the number that EXCEPTIONLOG_SORT_MEMORY gives (at least 1).
std::size_t sort_memory_bound();

// The most runs merged into one at a time.
inline constexpr std::size_t sort_fan_in = 16;

class TimeSort {
public:
    // Temporary files go to `directory` (empty: TMPDIR, or /tmp).
    explicit TimeSort(std::size_t memory_bound = sort_memory_bound(), std::string directory = {});
    ~TimeSort();
    TimeSort(const TimeSort &) = delete;
    TimeSort &operator=(const TimeSort &) = delete;

    // Throws SortError.
    void add(std::optional<std::int32_t> time, const Entry &entry);
    // Each entry added, once, in order; then the sort is empty. Throws
    // SortError.
    void finish(const std::function<void(Entry &&)> &emit);

    // How many runs have been written to files, over all passes.
    std::size_t runs_written() const { return runs_written_; }

private:
    // An entry held: its key (the time, or below every time for none), the
    // order in which it was added, and its form.
    struct Held {
        std::int64_t key;
        std::uint64_t order;
        std::string form;
    };
    struct CloseFile {
        void operator()(std::FILE *file) const { std::fclose(file); }
    };
    // A temporary file of held entries in their order, removed from its
    // directory as soon as it was made.
    struct Run {
        std::unique_ptr<std::FILE, CloseFile> file;
    };
    void write_held();
    void add_run(std::size_t pass, Run run);
    Run merged(std::vector<Run> runs);
    Run new_run();

    std::size_t bound_;
    std::string directory_;
    std::vector<Held> held_;
    std::size_t held_bytes_ = 0;
    std::uint64_t added_ = 0;
    std::vector<std::vector<Run>> passes_; // the runs of each pass not yet merged
    std::size_t runs_written_ = 0;
};

} // namespace exlog::view

namespace exlog::view {

// --sort time in a listing, between the selection and the sink: the
// selection chooses by --since, --until and --dev-id before the sort, and
// --tail keeps the newest of the sorted entries. Without --sort, entries
// pass straight on and --tail stays with the selection.
class TimeOrder {
public:
    explicit TimeOrder(const ViewOptions &options);

    bool sorts() const { return sort_.has_value(); }
    // The options that the selection before the sort goes by.
    const ViewOptions &choosing() const { return choosing_; }

    // An entry that the selection chose, with its time: into the sort, or
    // to `emit` at once without one, and where the entry is skipped.
    template <class Emit> void take(Entry &&entry, bool skipped, std::optional<std::int32_t> time, Emit &&emit)
    {
        if (sort_ && !skipped)
            sort_->add(time, entry);
        else
            emit(entry);
    }

    // After the selection's finish(): the sorted entries, the last --tail of
    // them, to `emit` while `go_on()`.
    void finish(const std::function<void(const Entry &)> &emit, const std::function<bool()> &go_on);

private:
    ViewOptions choosing_;
    std::optional<std::size_t> tail_;
    std::optional<TimeSort> sort_;
};

} // namespace exlog::view
