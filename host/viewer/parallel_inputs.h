// --jobs N: the inputs read side by side by N worker processes, forked once
// the options are read and the plug-in and the catalogue loaded, and one
// large input in pieces where its form allows (work_pieces.h). The
// plug-in prints each entry to the process's standard output, so each
// worker takes a work item (an input, or a piece of one) at a time, reads
// it as the program alone would (read_input in pipeline.h) with its
// standard output pointed at a temporary file, and records its messages as
// events (work_events.h), each at the offset of that output where it came.
// The parent copies each item's output and messages in the inputs' order as
// they complete, so that standard output and standard error, apart or
// together, and the exit status are those of --jobs 1. The data goes
// through the files, never held in memory: the files of at most a few
// items per worker are open at once.
//
// What spans inputs stays with the parent: the report's status and each
// input's faults (an input read in pieces is one input), the tally of a
// log's free slots, the listing's line of the time zone and the CSV header
// (EntrySink::mark_once). --tail and --summary take the whole listing at
// once and are read one input after another.
#pragma once

#include "viewer/entry_sink.h"
#include "viewer/report.h"
#include "viewer/view_options.h"

namespace exlog::view {

// The processes that the options ask for: --jobs, else the processors that
// the program may run on (sched_getaffinity).
std::size_t jobs_asked(const ViewOptions &options);

// Reads the inputs side by side where that gains: more than one job, more
// than one work item, neither --tail nor --summary, standard output and
// standard error open, a temporary file that can be made. False, having
// read nothing, where the inputs are to be read one after another.
// Throws what view_inputs throws, for the input that would throw it there.
bool view_side_by_side(const ViewOptions &options, EntrySink &sink, Report &report);

} // namespace exlog::view
