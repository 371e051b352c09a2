/*
 * Sends standard output to one reused memory file while a callback runs, then puts the old output
 * back and returns the text.
 */
#include "stdout_text.h"

#include <cstdio>
#include <sys/mman.h>
#include <unistd.h>

#include "fuzz_platform.h"

namespace exlog::fuzz {

std::string stdout_text(const std::function<void()> &body)
{
    static const int fd = memfd_create("fuzz-stdout", 0);
    require(fd >= 0, "no memory file for standard output");
    // Text buffered earlier must leave for the old output first, or it would be captured too.
    require(std::fflush(stdout) == 0, "cannot flush standard output");
    require(ftruncate(fd, 0) == 0 && lseek(fd, 0, SEEK_SET) == 0, "cannot empty the memory file");
    const int saved = dup(STDOUT_FILENO);
    require(saved >= 0 && dup2(fd, STDOUT_FILENO) == STDOUT_FILENO, "cannot send standard output to memory");
    body();
    require(std::fflush(stdout) == 0, "cannot flush standard output");
    // `dup2` shares the file offset, so after the flush it equals the bytes written.
    const off_t size = lseek(fd, 0, SEEK_CUR);
    require(dup2(saved, STDOUT_FILENO) == STDOUT_FILENO && close(saved) == 0, "cannot put standard output back");
    std::string text(static_cast<std::size_t>(size), '\0');
    require(size == 0 || pread(fd, text.data(), text.size(), 0) == size, "cannot read the memory file");
    return text;
}

} // namespace exlog::fuzz
