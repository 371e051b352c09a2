#include "viewer/parallel_inputs.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "shell/plugin_loader.h"
#include "viewer/checked_output.h"
#include "viewer/file_to_output.h"
#include "viewer/held_tail.h"
#include "viewer/packing.h"
#include "viewer/pipeline.h"
#include "viewer/selection.h"
#include "viewer/work_events.h"
#include "viewer/work_pieces.h"
#include "viewer/worker_process.h"

namespace exlog::view {

namespace {

// The most processes, and the pieces of one input: each item that is done
// and not yet copied holds two descriptors in the parent, and each that
// --tail holds a range of one.
constexpr std::size_t most_jobs = 128; // as --jobs takes
constexpr std::size_t most_pieces = 64;
constexpr std::size_t most_held = 256;
// A piece is no smaller than this; EXCEPTIONLOG_VIEW_PIECE_BYTES sets
// another size, for tests that cut small inputs.
constexpr std::uint64_t least_piece_bytes = std::uint64_t{1} << 20;

std::uint64_t piece_bytes_for(std::uint64_t size, std::size_t jobs)
{
    if (const char *set = std::getenv("EXCEPTIONLOG_VIEW_PIECE_BYTES"); set != nullptr && *set != '\0')
        return std::max<std::uint64_t>(std::strtoull(set, nullptr, 10), size / (4 * most_pieces) + 1);
    const std::uint64_t pieces = std::min<std::uint64_t>(most_pieces, 2 * jobs);
    return std::max(least_piece_bytes, size / pieces + 1);
}

bool is_open(int fd)
{
    return ::fcntl(fd, F_GETFD) != -1;
}

struct Worker {
    pid_t pid = -1;
    int socket = -1;
    std::optional<std::size_t> item; // the one it reads
};

// An item of the work: an input, or a piece of one, and what it gave.
struct Item {
    Item(std::size_t input_, const std::optional<InputPiece> &piece_) : input(input_), piece(piece_) {}
    std::size_t input = 0;
    std::optional<InputPiece> piece;
    bool sent = false;
    bool done = false;
    WorkResult result;
    std::shared_ptr<OpenFile> out;
    int events = -1;
};

class Pool {
public:
    Pool(const ViewOptions &options, EntrySink &sink, Report &report, std::size_t jobs)
        : options_(options), sink_(sink), report_(report), jobs_(jobs), window_(jobs + most_pieces),
          held_(options.tail.value_or(0))
    {
    }

    // The workers end as their sockets close, each at once where the
    // parent stops early (an error, standard output gone); all are waited
    // for, so that none is left behind.
    ~Pool()
    {
        for (Worker &worker : workers_)
            if (worker.socket >= 0)
                ::close(worker.socket);
        if (!finished_)
            for (const Worker &worker : workers_)
                if (worker.pid > 0)
                    ::kill(worker.pid, SIGKILL);
        for (const Worker &worker : workers_)
            if (worker.pid > 0)
                while (::waitpid(worker.pid, nullptr, 0) < 0 && errno == EINTR) {
                }
        for (Item &item : items_)
            close_files(item);
    }

    Pool(const Pool &) = delete;
    Pool &operator=(const Pool &) = delete;

    // The items of the first input, planned before the workers start; false
    // where there is but one item in all.
    bool worth_it()
    {
        plan_one();
        return items_.size() > 1 || next_input_ < options_.files.size();
    }

    void run()
    {
        start_workers();
        closing_.emplace();
        bool slots_met = options_.slots; // a listing of slots has no line of the time zone
        bool captured = false;
        for (plan_and_dispatch(); !items_.empty(); plan_and_dispatch()) {
            const std::size_t count = first_input_items();
            if (!ready(count)) {
                wait_for_result();
                continue;
            }
            if (!read_as_whole(count)) {
                if (!read_here(count, slots_met))
                    break;
                continue;
            }
            const bool stop = copy_input(count, slots_met, captured);
            if (stop)
                break;
        }
        finished_ = items_.empty();
        if (!output_failed())
            held_.finish(
                [&](const HeldRange &range) {
                    captured = captured || range.captured;
                    copy_held(range);
                },
                [&](const Entry &entry) {
                    sink_.take(entry);
                    tell_unread(entry, report_);
                });
        sink_.finish(report_.some_input_read() && !slots_met && !captured);
    }

private:
    void start_workers()
    {
        std::fflush(nullptr);
        const pid_t parent = ::getpid();
        const std::size_t count = next_input_ < options_.files.size() ? jobs_ : std::min(jobs_, items_.size());
        for (std::size_t i = 0; i < count; ++i) {
            int pair[2];
            if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0)
                throw std::runtime_error(std::string("cannot start the workers: ") + std::strerror(errno));
            const pid_t pid = ::fork();
            if (pid < 0) {
                const int error = errno;
                ::close(pair[0]);
                ::close(pair[1]);
                if (!workers_.empty())
                    break; // as many as the system gives
                throw std::runtime_error(std::string("cannot start the workers: ") + std::strerror(error));
            }
            if (pid == 0) {
                ::close(pair[0]);
                for (const Worker &other : workers_)
                    ::close(other.socket);
                work(pair[1], parent, options_, sink_, report_);
            }
            ::close(pair[1]);
            workers_.push_back(Worker{pid, pair[0], std::nullopt});
        }
    }

    // Adds the items of the input that comes next, where the window has
    // room; an input cut in pieces comes whole. False where none was added.
    bool plan_one()
    {
        if (next_input_ == options_.files.size() || items_.size() >= window_)
            return false;
        const std::string &file = options_.files[next_input_];
        std::uint64_t size = 0;
        if (struct stat status{}; file != "-" && ::stat(file.c_str(), &status) == 0)
            size = static_cast<std::uint64_t>(status.st_size);
        const std::vector<InputPiece> pieces = pieces_of(file, options_, piece_bytes_for(size, jobs_));
        if (pieces.empty())
            items_.emplace_back(next_input_, std::nullopt);
        for (const InputPiece &piece : pieces)
            items_.emplace_back(next_input_, piece);
        ++next_input_;
        return true;
    }

    // Plans inputs while a worker is idle, and gives them out as they are
    // planned: the parent cuts the next input as the workers read those
    // before it.
    void plan_and_dispatch()
    {
        dispatch();
        while ((idle_worker() || items_.empty()) && plan_one())
            dispatch();
    }

    bool idle_worker() const
    {
        return std::any_of(workers_.begin(), workers_.end(),
                           [](const Worker &worker) { return !worker.item && worker.socket >= 0; });
    }

    // Gives idle workers the items next in turn; standard input is read by
    // one worker at a time, in its turn.
    void dispatch()
    {
        give_out();
        // Nothing is left to give out: each worker ends once it has
        // answered, while the parent copies what is done.
        if (!all_given_ && next_input_ == options_.files.size() &&
            std::all_of(items_.begin(), items_.end(), [](const Item &item) { return item.sent; })) {
            all_given_ = true;
            for (const Worker &worker : workers_)
                if (worker.socket >= 0)
                    ::shutdown(worker.socket, SHUT_WR);
        }
    }

    void give_out()
    {
        for (Worker &worker : workers_) {
            if (worker.item || worker.socket < 0)
                continue;
            // The pieces of the first input all go out: it is copied once
            // they are all done.
            const std::size_t limit = std::max(std::min(items_.size(), window_), first_input_items());
            std::size_t i = 0;
            for (; i < limit; ++i) {
                const Item &item = items_[i];
                if (item.sent)
                    continue;
                if (options_.files[item.input] == "-" && stdin_busy())
                    continue;
                break;
            }
            if (i == limit)
                return;
            WorkRequest request; // every byte set, as it goes over the socket whole
            std::memset(static_cast<void *>(&request), 0, sizeof request);
            request.input = items_[i].input;
            request.whole = !items_[i].piece;
            if (items_[i].piece)
                std::memcpy(static_cast<void *>(&request.piece), &*items_[i].piece, sizeof request.piece);
            if (!send_request(worker.socket, request))
                throw std::runtime_error(worker_gone(worker));
            items_[i].sent = true;
            worker.item = serial_ + i;
        }
    }

    bool stdin_busy() const
    {
        return std::any_of(items_.begin(), items_.end(), [&](const Item &item) {
            return item.sent && !item.done && options_.files[item.input] == "-";
        });
    }

    void wait_for_result()
    {
        std::vector<pollfd> polls;
        for (const Worker &worker : workers_)
            if (worker.item)
                polls.push_back(pollfd{worker.socket, POLLIN, 0});
        if (polls.empty())
            throw std::runtime_error("no worker to read the inputs");
        while (::poll(polls.data(), polls.size(), -1) < 0)
            if (errno != EINTR)
                throw std::runtime_error(std::string("cannot wait for the workers: ") + std::strerror(errno));
        for (const pollfd &p : polls) {
            if (p.revents == 0)
                continue;
            Worker &worker = *std::find_if(workers_.begin(), workers_.end(),
                                           [&](const Worker &w) { return w.socket == p.fd; });
            Item &item = items_[*worker.item - serial_];
            int out = -1;
            if (!receive_result(worker.socket, item.result, out, item.events))
                throw std::runtime_error(worker_gone(worker));
            item.out = std::make_shared<OpenFile>(out, closing_ ? &*closing_ : nullptr);
            item.done = true;
            worker.item.reset();
        }
    }

    // What became of a worker that ended before it answered.
    static std::string worker_gone(Worker &worker)
    {
        int status = 0;
        ::close(worker.socket);
        worker.socket = -1;
        pid_t ended = 0;
        do
            ended = ::waitpid(worker.pid, &status, 0);
        while (ended < 0 && errno == EINTR);
        worker.pid = -1;
        if (ended > 0 && WIFSIGNALED(status))
            return std::string("a worker process ended by signal ") + std::to_string(WTERMSIG(status)) + " (" +
                   strsignal(WTERMSIG(status)) + ")";
        return "a worker process ended before it read its input";
    }

    std::size_t first_input_items() const
    {
        std::size_t count = 0;
        while (count < items_.size() && items_[count].input == items_.front().input)
            ++count;
        return count;
    }

    bool ready(std::size_t count) const
    {
        for (std::size_t i = 0; i < count; ++i)
            if (!items_[i].done)
                return false;
        return true;
    }

    // Whether each item of the first input was read as the whole input
    // reads it there, its output and events written whole.
    bool read_as_whole(std::size_t count) const
    {
        for (std::size_t i = 0; i < count; ++i)
            if (!items_[i].result.outcome.as_whole || items_[i].result.temporary_error != 0)
                return false;
        return true;
    }

    // An input whose pieces were not read as the whole input reads them, or
    // whose temporary files could not be written (TMPDIR full): the parent
    // reads it whole itself. False where the rest is not read.
    bool read_here(std::size_t count, bool &slots_met)
    {
        const std::size_t input = items_.front().input;
        for (std::size_t i = 0; i < count; ++i)
            close_files(items_[i]);
        items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(count));
        serial_ += count;
        const EntryFilter filter(options_);
        const OfferEntry offer = [&](Entry &&entry, const EntryKeys &keys) {
            if (!filter.passes(keys))
                return;
            if (options_.tail && !keys.skipped) {
                held_.hold(std::move(entry));
                return;
            }
            sink_.take(entry);
            tell_unread(entry, report_);
        };
        slots_met = view_whole_input(options_.files[input], options_.device_of_input(input), options_, report_,
                                     filter.chooses(), offer) || slots_met;
        return !output_failed();
    }

    // Copies the first input's items to the output and the report, as its
    // reading alone would have left them; true where the rest is not read.
    bool copy_input(std::size_t count, bool &slots_met, bool &captured)
    {
        report_.begin_input();
        SlotTally tally(report_, options_.all_slots);
        bool given = false;
        bool all_skipped = true;
        bool stop = false;
        for (std::size_t i = 0; i < count && !stop; ++i) {
            Item &item = items_[i];
            const WorkResult &result = item.result;
            stop = !copy_item(item);
            report_.raise(result.status);
            report_.gather_input(result.faulted, result.empty);
            given = given || result.outcome.given;
            all_skipped = all_skipped && result.outcome.all_skipped;
            slots_met = slots_met || result.outcome.slots_met;
            captured = captured || result.captured;
            if (item.piece && item.piece->form == InputPiece::Form::slots)
                tally.gather(options_.files[item.input], result.slots, result.free_slots);
        }
        tally.finish();
        report_.end_input(given, given && all_skipped);
        for (std::size_t i = 0; i < count; ++i)
            close_files(items_[i]);
        items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(count));
        serial_ += count;
        return stop || output_failed();
    }

    // The item's output and events in their order, each event as it is
    // read, but for the ranges that --tail may hold, which are held; false
    // where the output failed. An error that ended the program there is
    // thrown.
    bool copy_item(Item &item)
    {
        const int file = item.out->fd();
        WorkEventReader events(item.events);
        std::optional<HeldRange> held;
        std::uint64_t at = 0;
        for (WorkEvent event; events.next(event);) {
            if (held) {
                if (event.kind != WorkEvent::Kind::held_end) {
                    held->events.push_back(std::move(event));
                    continue;
                }
                held->to = event.offset;
                held_.hold(std::move(*held));
                held.reset();
                at = event.offset;
                continue;
            }
            if (!copy_to_output(file, at, event.offset))
                return false;
            at = event.offset;
            if (event.kind == WorkEvent::Kind::held_begin)
                held = HeldRange{item.out, event.offset, event.offset, {}, event.text == "captured"};
            else
                play(event);
        }
        struct stat status {};
        if (::fstat(file, &status) != 0)
            throw std::runtime_error(std::string("a temporary file under TMPDIR: ") + std::strerror(errno));
        return copy_to_output(file, at, static_cast<std::uint64_t>(status.st_size));
    }

    // A held range's output and events, each in its place; false where the
    // output failed.
    bool copy_held(const HeldRange &range)
    {
        std::uint64_t at = range.from;
        for (const WorkEvent &event : range.events) {
            if (!copy_to_output(range.file->fd(), at, event.offset))
                return false;
            at = event.offset;
            play(event);
        }
        return copy_to_output(range.file->fd(), at, range.to);
    }

    // What an event of a worker says, said here.
    void play(const WorkEvent &event)
    {
        switch (event.kind) {
        case WorkEvent::Kind::message:
            report_.say(event.text, all_shown);
            break;
        case WorkEvent::Kind::once:
            sink_.write_once();
            break;
        case WorkEvent::Kind::usage:
            throw UsageError(event.text);
        case WorkEvent::Kind::load:
            throw shell::LoadError(event.text);
        case WorkEvent::Kind::failure:
            throw std::runtime_error(event.text);
        case WorkEvent::Kind::held_begin:
        case WorkEvent::Kind::held_end:
            break;
        }
    }

    void close_files(Item &item)
    {
        item.out.reset();
        if (item.events >= 0) {
            if (closing_)
                closing_->close(item.events);
            else
                ::close(item.events);
        }
        item.events = -1;
    }

    const ViewOptions &options_;
    EntrySink &sink_;
    Report &report_;
    // First made, last gone: every file closed through it is closed before
    // the workers are waited for.
    std::optional<BackgroundClose> closing_;
    std::size_t jobs_;
    std::size_t window_; // the most items planned ahead
    std::vector<Worker> workers_;
    std::deque<Item> items_; // from the first not yet copied on
    std::size_t serial_ = 0; // the number of items_.front() among all items
    std::size_t next_input_ = 0;
    HeldTail held_;
    bool finished_ = false; // every item copied: the workers wait for no more
    bool all_given_ = false;
};

} // namespace

std::size_t jobs_asked(const ViewOptions &options)
{
    if (options.jobs)
        return std::min(*options.jobs, most_jobs);
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    return std::clamp<std::size_t>(static_cast<std::size_t>(CPU_COUNT(&set)), 1, most_jobs);
}

namespace {

// An input that a worker reads as one source: a regular file that is no
// bundle (a compressed file or an archive). Directories, bundles and
// standard input are read source by source by view_inputs.
bool is_plain_input(const std::string &file)
{
    if (file == "-")
        return false; // it may be a bundle, which cannot be looked at twice
    struct stat status{};
    if (::stat(file.c_str(), &status) != 0)
        return true; // its fault is told as it is read
    if (!S_ISREG(status.st_mode))
        return false; // a directory, or a FIFO or device read once, in turn
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return true;
    char head[512];
    const ssize_t got = ::read(fd, head, sizeof head);
    ::close(fd);
    return got <= 0 || packing_of(std::string_view(head, static_cast<std::size_t>(got))) == Packing::none;
}

} // namespace

bool view_side_by_side(const ViewOptions &options, EntrySink &sink, Report &report)
{
    const std::size_t jobs = jobs_asked(options);
    if (jobs <= 1 || options.summary || options.html || options.sort_by_time || options.new_since ||
        (options.tail && *options.tail > most_held) || !is_open(STDOUT_FILENO) || !is_open(STDERR_FILENO) ||
        !std::all_of(options.files.begin(), options.files.end(), is_plain_input))
        return false;
    if (const int probe = temporary_file(); probe >= 0)
        ::close(probe);
    else
        return false;
    Pool pool(options, sink, report, jobs);
    if (!pool.worth_it())
        return false;
    pool.run();
    return true;
}

} // namespace exlog::view
