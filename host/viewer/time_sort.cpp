/*
 * Sorts entries by time in bounded memory, as an external merge sort. TimeSort::add holds entries
 * in their spilled form until the bound is reached, then writes them out as one sorted run in a
 * temporary file; runs are merged sort_fan_in at a time into longer ones, and finish merges what
 * is left straight into the output. The order of arrival is stored beside each key, so entries of
 * equal time keep their input order through every sort and merge. TimeOrder puts this behind the
 * view's options and applies the tail after the sort.
 */
#include "viewer/time_sort.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <queue>
#include <unistd.h>

#include "viewer/entry_spill.h"
#include "viewer/selection.h"

namespace exlog::view {

namespace {

constexpr std::size_t default_memory_bound = std::size_t{16} << 20;

// Below the time of every entry: entries without one come first.
constexpr std::int64_t no_time = std::numeric_limits<std::int64_t>::min();

std::string error_text(int error)
{
    return std::strerror(error);
}

// Least significant byte first, as get_u64 reads it. A negative key goes through the cast to
// unsigned and comes back unchanged.
void put_u64(std::string &out, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

std::uint64_t get_u64(const unsigned char *b)
{
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v |= std::uint64_t{b[i]} << (8 * i);
    return v;
}

} // namespace

std::size_t sort_memory_bound()
{
    if (const char *given = std::getenv("EXCEPTIONLOG_SORT_MEMORY"); given != nullptr && *given != '\0') {
        char *end = nullptr;
        const unsigned long long n = std::strtoull(given, &end, 10);
        // The whole value must be a decimal number above 0: "10M" and "0" both leave the default
        // of 16 MiB in force.
        if (*end == '\0' && n > 0 && n <= std::numeric_limits<std::size_t>::max())
            return static_cast<std::size_t>(n);
    }
    return default_memory_bound;
}

// A run read back an entry at a time: the one it is on, and where it ends.
class RunReader {
public:
    // Borrows both the file and the directory's name, so the run and the string must outlive the
    // reader.
    RunReader(std::FILE *file, const std::string &directory) : file_(file), directory_(directory) {}

    // Moves to the next entry; false at the end of the run.
    bool next()
    {
        unsigned char head[24];
        const std::size_t got = std::fread(head, 1, sizeof head, file_);
        // Nothing read and no error is the proper end of a run. A head cut short means a damaged
        // file and goes to fail.
        if (got == 0 && !std::ferror(file_))
            return false;
        if (got != sizeof head)
            fail();
        key = static_cast<std::int64_t>(get_u64(head));
        order = get_u64(head + 8);
        const std::uint64_t size = get_u64(head + 16);
        // Refuses an absurd size before resize tries to allocate it.
        if (size > std::numeric_limits<std::size_t>::max() / 2)
            fail();
        form.resize(static_cast<std::size_t>(size));
        if (std::fread(form.data(), 1, form.size(), file_) != form.size())
            fail();
        return true;
    }

    std::int64_t key = 0;
    std::uint64_t order = 0;
    std::string form;

private:
    [[noreturn]] void fail() const
    {
        throw SortError(directory_ + ": cannot read back a temporary file of --sort: " +
                        (std::ferror(file_) ? error_text(errno) : std::string("it ends early")));
    }

    std::FILE *file_;
    const std::string &directory_;
};

TimeSort::TimeSort(std::size_t memory_bound, std::string directory)
    : bound_(memory_bound), directory_(std::move(directory))
{
    if (directory_.empty()) {
        const char *tmpdir = std::getenv("TMPDIR");
        directory_ = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
    }
}

TimeSort::~TimeSort() = default;

void TimeSort::add(std::optional<std::int32_t> time, const Entry &entry)
{
    // added_ numbers the entries as they arrive, which makes each (key, order) pair unique;
    // std::sort alone would not keep equal times in order.
    Held held{time ? *time : no_time, added_++, {}};
    append_spilled(entry, held.form);
    held.form.shrink_to_fit(); // the room that it grew by would count for nothing
    // The vector's room counts twice: it grows by doubling.
    const std::size_t cost = held.form.capacity() + 2 * sizeof(Held);
    // Written out before the new entry is counted: with a bound of 1000 and entries that cost 400,
    // the third finds 800 held and sends those two to a run. An entry that costs more than the
    // bound by itself is still held, alone.
    if (!held_.empty() && held_bytes_ + cost > bound_)
        write_held();
    held_bytes_ += cost;
    held_.push_back(std::move(held));
}

TimeSort::Run TimeSort::new_run()
{
    std::string name = directory_ + "/exceptionlog-view-sort-XXXXXX";
    // mkstemp fills in the X's within name, so the unlink below removes the file that was really
    // made.
    const int fd = mkstemp(name.data());
    if (fd < 0)
        throw SortError(directory_ + ": cannot make a temporary file for --sort: " + error_text(errno));
    // Removed at once: the file goes with the process, however it ends.
    unlink(name.c_str());
    std::FILE *file = fdopen(fd, "w+b");
    if (file == nullptr) {
        // Saved first, because close may change errno. No FILE owns the descriptor yet, so it is
        // closed by hand.
        const int error = errno;
        close(fd);
        throw SortError(directory_ + ": cannot open a temporary file for --sort: " + error_text(error));
    }
    ++runs_written_;
    return Run{std::unique_ptr<std::FILE, CloseFile>(file)};
}

namespace {

void write_record(std::FILE *file, std::int64_t key, std::uint64_t order, const std::string &form,
                  const std::string &directory)
{
    std::string head;
    put_u64(head, static_cast<std::uint64_t>(key));
    put_u64(head, order);
    put_u64(head, form.size());
    if (std::fwrite(head.data(), 1, head.size(), file) != head.size() ||
        std::fwrite(form.data(), 1, form.size(), file) != form.size())
        throw SortError(directory + ": cannot write a temporary file of --sort: " + error_text(errno));
}

// Back to the start of a run that has been written, for reading.
void rewind_run(std::FILE *file, const std::string &directory)
{
    // The flush brings out write errors that buffering had put off, such as a full disk, and a
    // stream needs a flush or a seek between writing and reading.
    if (std::fflush(file) != 0 || std::fseek(file, 0, SEEK_SET) != 0)
        throw SortError(directory + ": cannot write a temporary file of --sort: " + error_text(errno));
}

bool before(std::int64_t key_a, std::uint64_t order_a, std::int64_t key_b, std::uint64_t order_b)
{
    return key_a != key_b ? key_a < key_b : order_a < order_b;
}

// The runs' entries in order, each to `take(key, order, form)`.
template <class Take> void merge_runs(const std::vector<std::FILE *> &files, const std::string &directory, Take take)
{
    std::vector<RunReader> readers;
    readers.reserve(files.size());
    for (std::FILE *file : files)
        readers.emplace_back(file, directory);
    // priority_queue puts the greatest on top, so the comparison is turned round to bring up the
    // earliest entry.
    const auto later = [&](std::size_t a, std::size_t b) {
        return before(readers[b].key, readers[b].order, readers[a].key, readers[a].order);
    };
    std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(later)> next(later);
    for (std::size_t i = 0; i < readers.size(); ++i)
        if (readers[i].next())
            next.push(i);
    while (!next.empty()) {
        const std::size_t i = next.top();
        // The index leaves the queue before its reader moves on: the queue compares the readers'
        // current keys, and changing one still inside would break its order. take has to be done
        // with form by then too, as next overwrites it.
        next.pop();
        take(readers[i].key, readers[i].order, readers[i].form);
        if (readers[i].next())
            next.push(i);
    }
}

} // namespace

void TimeSort::write_held()
{
    std::sort(held_.begin(), held_.end(),
              [](const Held &a, const Held &b) { return before(a.key, a.order, b.key, b.order); });
    Run run = new_run();
    for (const Held &held : held_)
        write_record(run.file.get(), held.key, held.order, held.form, directory_);
    rewind_run(run.file.get(), directory_);
    held_.clear();
    // Gives the vector's room back as well, since clear alone keeps it.
    held_.shrink_to_fit();
    held_bytes_ = 0;
    add_run(0, std::move(run));
}

// Works like carrying in a number: a full pass becomes one run of the next. If sort_fan_in were 4,
// sixteen runs of pass 0 would become four of pass 1 and then one of pass 2, so each entry would
// be written three times.
void TimeSort::add_run(std::size_t pass, Run run)
{
    if (passes_.size() <= pass)
        passes_.resize(pass + 1);
    passes_[pass].push_back(std::move(run));
    if (passes_[pass].size() < sort_fan_in)
        return;
    // Taken out before the recursive call, which may resize passes_ and move its elements.
    std::vector<Run> full = std::move(passes_[pass]);
    passes_[pass].clear();
    add_run(pass + 1, merged(std::move(full)));
}

// Writes key and order through unchanged, so the result can be merged again like any other run.
// Inputs and output exist side by side until the end, which takes disk space for both.
TimeSort::Run TimeSort::merged(std::vector<Run> runs)
{
    Run out = new_run();
    std::vector<std::FILE *> files;
    files.reserve(runs.size());
    for (const Run &run : runs)
        files.push_back(run.file.get());
    merge_runs(files, directory_, [&](std::int64_t key, std::uint64_t order, const std::string &form) {
        write_record(out.file.get(), key, order, form, directory_);
    });
    rewind_run(out.file.get(), directory_);
    runs.clear(); // the merged runs' files are closed here
    return out;
}

void TimeSort::finish(const std::function<void(Entry &&)> &emit)
{
    // No run was ever written, so everything is still in memory and no file is needed.
    if (passes_.empty()) {
        std::sort(held_.begin(), held_.end(),
                  [](const Held &a, const Held &b) { return before(a.key, a.order, b.key, b.order); });
        for (const Held &held : held_)
            emit(read_spilled(held.form));
        held_.clear();
        held_bytes_ = 0;
        return;
    }
    if (!held_.empty())
        write_held();
    // What the passes left: merged sort_fan_in at a time until so many are
    // left, then into the output.
    std::vector<Run> left;
    for (std::vector<Run> &pass : passes_)
        for (Run &run : pass)
            left.push_back(std::move(run));
    passes_.clear();
    // Each round replaces sort_fan_in runs with one: with a fan-in of 4, ten runs become seven,
    // then four. The merged run goes to the back, which does no harm to ties, as they are settled
    // by the stored order and not by the run's place.
    while (left.size() > sort_fan_in) {
        std::vector<Run> some(std::make_move_iterator(left.begin()),
                              std::make_move_iterator(left.begin() + sort_fan_in));
        left.erase(left.begin(), left.begin() + sort_fan_in);
        left.push_back(merged(std::move(some)));
    }
    std::vector<std::FILE *> files;
    files.reserve(left.size());
    for (const Run &run : left)
        files.push_back(run.file.get());
    merge_runs(files, directory_,
               [&](std::int64_t, std::uint64_t, const std::string &form) { emit(read_spilled(form)); });
}

TimeOrder::TimeOrder(const ViewOptions &options) : choosing_(options)
{
    if (!options.sort_by_time)
        return;
    sort_.emplace();
    tail_ = options.tail;
    // The newest entries by time are known only after the sort, so the tail is taken out of the
    // choice made beforehand and kept in tail_ for finish.
    choosing_.tail.reset();
}

void TimeOrder::finish(const std::function<void(const Entry &)> &emit, const std::function<bool()> &go_on)
{
    if (!sort_)
        return;
    // Fresh options with nothing but the tail set, so that no other choice is applied a second
    // time.
    ViewOptions newest;
    newest.tail = tail_;
    EntrySelection<Entry> last(newest);
    sort_->finish([&](Entry &&entry) {
        // A false from go_on drops the entry but does not stop the sort, which still runs through
        // the rest.
        if (go_on())
            last.offer(EntryKeys{}, std::move(entry), emit);
    });
    last.finish([&](Entry &&entry) {
        if (go_on())
            emit(entry);
    });
}

} // namespace exlog::view
