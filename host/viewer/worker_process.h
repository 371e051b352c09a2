// A worker of the inputs read side by side (parallel_inputs.h): a process
// forked from the viewer once its options are read and its plug-in loaded,
// which reads the work items that the parent sends it one at a time, each
// as the viewer alone reads it, its standard output pointed at a temporary
// file and its messages recorded beside it (work_events.h), and answers
// with both files' descriptors over its socket.
#pragma once

#include <cstdint>

#include <sys/types.h>

#include "viewer/entry_sink.h"
#include "viewer/input_piece.h"
#include "viewer/pipeline.h"
#include "viewer/report.h"
#include "viewer/view_options.h"

namespace exlog::view {

// What the parent asks of a worker: an input of the options, whole or a
// piece of it.
struct WorkRequest {
    std::uint64_t input = 0;
    bool whole = true;
    InputPiece piece;
};

// What the worker answers.
struct WorkResult {
    InputOutcome outcome;
    bool captured = false; // an entry of a console capture went to the sink
    int status = all_shown;
    bool faulted = false;
    bool empty = false;
    std::uint64_t slots = 0; // a piece of a log: its tally, not yet told
    std::uint64_t free_slots = 0;
    int temporary_error = 0; // errno of a write to the temporary files that failed
};

// A file under TMPDIR (else /tmp), removed at once: it lasts while open.
// -1 with errno where none can be made.
int temporary_file();

// False where the other end has gone.
bool send_request(int socket, const WorkRequest &request);
bool receive_result(int socket, WorkResult &result, int &out, int &events);

// The worker's life: items one at a time until the parent closes its end,
// or is gone (the worker is then killed). With --tail, each entry that the
// tail may hold is marked in the events as a range of the output of its
// own (WorkEvent::Kind::held_begin, held_end), which the parent holds or
// drops; the rest is read as the viewer reads it.
[[noreturn]] void work(int socket, pid_t parent, const ViewOptions &options, EntrySink &sink, Report &report);

} // namespace exlog::view
