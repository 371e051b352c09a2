// Standard output as a host program leaves it: whatever it or the plug-in
// printed through stdio is written, or the program says that it was lost
// (a full disk, a closed descriptor, a pipe whose reader has gone while
// SIGPIPE is ignored) and fails, instead of exiting 0 over output that
// never arrived. SIGPIPE is left as the caller set it: at its default, a
// write into a pipe whose reader has gone ends the program by the signal,
// silently, as it ends cat or grep.
#pragma once

namespace exlog::host {

// The exit status of output that was lost.
inline constexpr int lost_output_status = 2;

// Gives standard output a buffer of 64 KiB where it is not a terminal,
// before anything is written to it: the plug-in prints a record in many
// small pieces, and the C library's own buffer (the file's block, 4 KiB)
// takes a write(2) for every few records. A terminal keeps its line
// buffering.
void buffer_standard_output();

// Flushes standard output, as a program does before it writes to standard
// error, so that the two keep their order. The error of the first write
// that failed, in this flush or within a print before it, is kept for the
// message of close_standard_output.
void flush_standard_output();

// Flushes and closes standard output, then returns `status`, or
// lost_output_status after "PROGRAM: standard output: cannot write: WHY" on
// standard error where any output was lost, earlier or now. A descriptor
// that was closed from the start and never written to is no loss.
int close_standard_output(const char *program, int status);

} // namespace exlog::host
