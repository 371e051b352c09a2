/*
 * Swaps descriptor 1 for a scratch file around the callback, then reads that file back from its
 * start. Working on the descriptor catches stdio output and direct writes alike, and require turns
 * a failed flush, swap or read into an exception.
 */
#include "stdout_capture.h"

#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <sys/mman.h>
#include <unistd.h>

namespace exlog::test {

namespace {

void require(bool ok, const char *what)
{
    if (!ok)
        throw std::runtime_error(what);
}

} // namespace

std::string capture_stdout(const std::function<void()> &body)
{
    // Text buffered before the call would otherwise end up in the capture.
    require(std::fflush(stdout) == 0, "cannot flush standard output");
    // A file in memory, where the kernel has them; a temporary file else.
    std::FILE *temporary = nullptr;
    int fd = memfd_create("stdout-capture", MFD_CLOEXEC);
    if (fd < 0) {
        temporary = std::tmpfile();
        require(temporary != nullptr, "no file for standard output");
        fd = fileno(temporary);
    }
    // A standard output that is not open is closed again afterwards.
    const int saved = dup(STDOUT_FILENO);
    require(saved >= 0 || errno == EBADF, "cannot send standard output to a file");
    require(dup2(fd, STDOUT_FILENO) == STDOUT_FILENO, "cannot send standard output to a file");
    body();
    // Bytes still in the stdio buffer must reach the file before descriptor 1 is put back, or they
    // would land in the real output.
    require(std::fflush(stdout) == 0, "cannot flush standard output");
    if (saved < 0)
        require(close(STDOUT_FILENO) == 0, "cannot put standard output back");
    else
        require(dup2(saved, STDOUT_FILENO) == STDOUT_FILENO && close(saved) == 0, "cannot put standard output back");

    std::string out;
    char chunk[4096];
    for (off_t at = 0;;) {
        // The writes leave the offset shared with descriptor 1 at the end of the file, so each
        // read names its own position.
        const ssize_t n = pread(fd, chunk, sizeof chunk, at);
        require(n >= 0, "cannot read the captured output");
        if (n == 0)
            break;
        out.append(chunk, static_cast<std::size_t>(n));
        at += n;
    }
    if (temporary != nullptr)
        std::fclose(temporary);
    else
        close(fd);
    return out;
}

} // namespace exlog::test
