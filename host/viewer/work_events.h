// What a worker (parallel_inputs.h) says while it reads a work item, kept
// in a file beside the item's output: each message, each place where the
// output's once-only text belongs (EntrySink::mark_once), and an error that
// ended the program there; each at the offset of the item's output where
// it came, so that the parent puts it back in its place.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace exlog::view {

struct WorkEvent {
    enum class Kind : std::uint8_t {
        message,  // a line of the report
        once,     // the once-only text belongs here
        usage,    // the usage error that the input showed
        load,     // the plug-in could not be loaded
        failure,  // any other error, as the program tells it
        // --tail: the output and messages of an entry that the tail may
        // hold, from its begin to its end ("captured" for a record of a
        // console capture)
        held_begin,
        held_end,
    };
    std::uint64_t offset = 0;
    Kind kind = Kind::message;
    std::string text;
};

// Writes events to the file of descriptor `fd`, which it does not own.
class WorkEventWriter {
public:
    explicit WorkEventWriter(int fd);
    ~WorkEventWriter();
    WorkEventWriter(const WorkEventWriter &) = delete;
    WorkEventWriter &operator=(const WorkEventWriter &) = delete;

    void add(const WorkEvent &event);
    // Writes what is buffered; false where a write failed, errno set.
    bool finish();

private:
    std::FILE *file_;
    bool failed_ = false;
};

// Reads them back from the start of the file of `fd`, which it does not own.
class WorkEventReader {
public:
    explicit WorkEventReader(int fd);
    ~WorkEventReader();
    WorkEventReader(const WorkEventReader &) = delete;
    WorkEventReader &operator=(const WorkEventReader &) = delete;

    // The next event; false at the end.
    bool next(WorkEvent &event);

private:
    std::FILE *file_;
};

} // namespace exlog::view
