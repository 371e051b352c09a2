#include "common/standard_output.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace exlog::host {

namespace {

// The error number of the first write of standard output that failed, or
// 0 while none has (or none that left its number).
int first_write_error = 0;

void keep(int error)
{
    if (first_write_error == 0)
        first_write_error = error;
}

// Standard output's buffer: it must outlive every write, the flush at the
// program's exit among them.
char output_buffer[std::size_t{64} * 1024];

} // namespace

void buffer_standard_output()
{
    if (isatty(STDOUT_FILENO) == 0)
        std::setvbuf(stdout, output_buffer, _IOFBF, sizeof output_buffer);
}

void flush_standard_output()
{
    // A write that failed within a print (a text longer than the buffer, or
    // a buffer that filled) left the error flag set and its number in
    // errno, which the flush below would overwrite.
    const int earlier = errno;
    const bool failed_before = std::ferror(stdout) != 0;
    errno = 0;
    if (std::fflush(stdout) != 0)
        keep(errno);
    else if (failed_before)
        keep(earlier);
}

int close_standard_output(const char *program, int status)
{
    flush_standard_output();
    bool lost = std::ferror(stdout) != 0;
    // Nothing is left in the buffer now: fclose can fail only in close(),
    // with EBADF where the descriptor was never open, which loses nothing
    // when nothing was written (the flush above would have failed).
    errno = 0;
    if (std::fclose(stdout) != 0 && errno != EBADF) {
        keep(errno);
        lost = true;
    }
    if (!lost)
        return status;
    if (first_write_error != 0)
        std::fprintf(stderr, "%s: standard output: cannot write: %s\n", program, std::strerror(first_write_error));
    else
        std::fprintf(stderr, "%s: standard output: cannot write\n", program);
    return lost_output_status;
}

} // namespace exlog::host
