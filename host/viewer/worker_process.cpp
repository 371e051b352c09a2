/*
 * Hands inputs to forked worker processes and brings their output back over a socket. The parent
 * calls send_request; work receives the item, reads it with standard output turned to one
 * temporary file and its events written to a second, and answers through send_result, which
 * receive_result takes up in the parent. Request and result cross as raw memory between processes
 * of one program, so neither struct may gain a member that owns memory, such as a std::string.
 * Both files must be flushed before the answer goes out, since the parent gets their descriptors
 * with it.
 */
#include "viewer/worker_process.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "shell/plugin_loader.h"
#include "viewer/checked_output.h"
#include "viewer/selection.h"
#include "viewer/slot_tally.h"
#include "viewer/work_events.h"

namespace exlog::view {

int temporary_file()
{
    const char *dir = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; otherwise the name built below would start at the root
    // directory.
    std::string path = dir != nullptr && *dir != '\0' ? dir : "/tmp";
    // Without a name from the start, so that a worker killed at any moment
    // leaves none behind; else named and removed at once.
    if (const int fd = ::open(path.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600); fd >= 0)
        return fd;
    // Reached where the directory's file system or the kernel refuses O_TMPFILE. mkostemp
    // overwrites the six X's in place, so it needs the writable buffer of path.
    path += "/exceptionlog-view.XXXXXX";
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd >= 0)
        ::unlink(path.c_str());
    return fd;
}

bool send_request(int socket, const WorkRequest &request)
{
    ssize_t sent = 0;
    // MSG_NOSIGNAL turns a closed peer into an EPIPE error; without it SIGPIPE would by default
    // kill the sender.
    do
        sent = ::send(socket, &request, sizeof request, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(sizeof request);
}

namespace {

bool send_result(int socket, const WorkResult &result, int out, int events)
{
    iovec data{const_cast<WorkResult *>(&result), sizeof result};
    // CMSG_SPACE counts the padding after the data, CMSG_LEN below does not. On 64-bit Linux the
    // header takes 16 bytes and two descriptors 8, so both come to 24 here, but they differ for
    // other counts.
    alignas(cmsghdr) char control[CMSG_SPACE(2 * sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr *header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(2 * sizeof(int));
    // The order is part of the protocol: receive_result takes the first as the output and the
    // second as the events.
    const int fds[2] = {out, events};
    std::memcpy(CMSG_DATA(header), fds, sizeof fds);
    ssize_t sent = 0;
    do
        sent = ::sendmsg(socket, &message, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(sizeof result);
}

} // namespace

// On success the caller owns both descriptors and must close them; on false, out and events are
// left as they were. The output descriptor shares its file offset with the worker's, which stands
// after the last byte written, so a plain read must seek first.
bool receive_result(int socket, WorkResult &result, int &out, int &events)
{
    iovec data{&result, sizeof result};
    alignas(cmsghdr) char control[CMSG_SPACE(2 * sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t got = 0;
    do
        got = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
    while (got < 0 && errno == EINTR);
    // A count of 0 means that the worker closed its end, for instance by dying in the middle of an
    // item.
    if (got != static_cast<ssize_t>(sizeof result))
        return false;
    const cmsghdr *header = CMSG_FIRSTHDR(&message);
    if (header == nullptr || header->cmsg_type != SCM_RIGHTS || header->cmsg_len != CMSG_LEN(2 * sizeof(int)))
        return false;
    int fds[2];
    std::memcpy(fds, CMSG_DATA(header), sizeof fds);
    out = fds[0];
    events = fds[1];
    return true;
}

[[noreturn]] void work(int socket, pid_t parent, const ViewOptions &options, EntrySink &sink, Report &report)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The death signal covers only a parent that dies after the prctl call. One that died earlier
    // has already been replaced as this process's parent, which the changed id shows.
    if (::getppid() != parent)
        ::_exit(0);
    for (;;) {
        WorkRequest request;
        ssize_t got = 0;
        do
            got = ::recv(socket, &request, sizeof request, 0);
        while (got < 0 && errno == EINTR);
        // The parent closing its end gives 0 here and is the normal end. _exit skips the exit
        // handlers and stdio buffers inherited through fork.
        if (got != static_cast<ssize_t>(sizeof request))
            ::_exit(0);
        // Every byte set, the padding too, as it goes over the socket whole.
        WorkResult result;
        std::memset(static_cast<void *>(&result), 0, sizeof result);
        // The memset also wiped the members' initialisers, so these starting values are set again.
        result.outcome.all_skipped = true;
        result.outcome.as_whole = true;
        result.status = all_shown;
        const int out = temporary_file();
        const int events_fd = temporary_file();
        if (out < 0 || events_fd < 0) {
            result.temporary_error = errno != 0 ? errno : EIO;
        } else {
            // Flushed before dup2, so that bytes still buffered go to the earlier target and not
            // into this item's file.
            std::fflush(stdout);
            ::dup2(out, STDOUT_FILENO);
            // An error flag left by an earlier item would make the ferror check below fail this
            // one.
            std::clearerr(stdout);
            WorkEventWriter events(events_fd);
            // ftello counts bytes still in the buffer, so an event gets its place in the output
            // without a flush: a message after 120 printed bytes is recorded at 120.
            const auto offset = [] { return static_cast<std::uint64_t>(ftello(stdout)); };
            // The callbacks given to report and sink refer to locals of this block, so they must
            // be set anew for each item before either is used again.
            report = Report([&](const std::string &line) { events.add({offset(), WorkEvent::Kind::message, line}); });
            const auto mark = [&] { events.add({offset(), WorkEvent::Kind::once, {}}); };
            sink.mark_once(mark);
            report.begin_input();
            SlotTally tally(report, options.all_slots);
            const EntryFilter filter(options);
            const OfferEntry offer = [&](Entry &&entry, const EntryKeys &keys) {
                if (!filter.passes(keys))
                    return;
                // Whether a held entry is shown is not known yet, so its captured flag travels in
                // the held_begin event instead of going into the result at once.
                const bool held = options.tail && !keys.skipped;
                if (held)
                    events.add({offset(), WorkEvent::Kind::held_begin, entry.captured ? "captured" : ""});
                else
                    result.captured = result.captured || entry.captured.has_value();
                // With --tail, each entry has its own mark of the once-only
                // text: which of them comes first is known only at the end.
                if (options.tail)
                    sink.mark_once(mark);
                sink.take(entry);
                tell_unread(entry, report);
                // Closed only after tell_unread, so that messages about the entry lie inside its
                // range and are held or dropped with it.
                if (held)
                    events.add({offset(), WorkEvent::Kind::held_end, {}});
            };
            const std::string &file = options.files[request.input];
            const InputPiece *piece = request.whole ? nullptr : &request.piece;
            try {
                result.outcome = read_input(file, options.device_of_input(request.input), options, report, tally,
                                            filter.chooses(), offer, piece);
                // A piece of a log returns its counts untold. Other pieces tell theirs here,
                // unless free slots are still pending at the end of a piece that is not the last.
                if (piece != nullptr && piece->form == InputPiece::Form::slots) {
                    result.slots = tally.slots();
                    result.free_slots = tally.free_slots();
                } else if (piece != nullptr && !piece->last && tally.free_slots() > 0) {
                    result.outcome.as_whole = false; // its count is told after the next piece's first slot
                } else {
                    tally.finish();
                }
            } catch (const UsageError &e) {
                // Apart from WriteError, a failure becomes an event at the offset reached, so what
                // was printed before it keeps its place. The std::exception handler stands last
                // because it would also catch types derived from it.
                events.add({offset(), WorkEvent::Kind::usage, e.what()});
            } catch (const shell::LoadError &e) {
                events.add({offset(), WorkEvent::Kind::load, e.what()});
            } catch (const WriteError &e) {
                result.temporary_error = e.error_number != 0 ? e.error_number : EIO;
            } catch (const std::exception &e) {
                events.add({offset(), WorkEvent::Kind::failure, e.what()});
            }
            // Cleared so that a stale errno is not taken for the cause. ferror sets none, hence
            // the EIO fallback: 0 would read as no error.
            errno = 0;
            if ((std::fflush(stdout) != 0 || std::ferror(stdout)) && result.temporary_error == 0)
                result.temporary_error = errno != 0 ? errno : EIO;
            if (!events.finish() && result.temporary_error == 0)
                result.temporary_error = errno != 0 ? errno : EIO;
            result.status = report.status();
            result.faulted = report.input_faulted();
            result.empty = report.input_empty();
        }
        const bool sent = send_result(socket, result, out, events_fd);
        // The message holds its own references to the files, so closing these copies does not
        // close the parent's.
        if (out >= 0)
            ::close(out);
        if (events_fd >= 0)
            ::close(events_fd);
        if (!sent)
            ::_exit(0);
    }
}

} // namespace exlog::view
