/*
 * Rewrites one memory file, created on the first call, for every input, so the returned path stays
 * the same.
 */
#include "memory_file.h"

#include <sys/mman.h>
#include <unistd.h>

#include "fuzz_platform.h"

namespace exlog::fuzz {

const std::string &memory_file_with(const std::uint8_t *data, std::size_t size)
{
    static const int fd = memfd_create("fuzz-input", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    require(fd >= 0, "no memory file");
    // A shorter input would otherwise keep the tail of a longer one.
    require(ftruncate(fd, 0) == 0, "cannot empty the memory file");
    std::size_t written = 0;
    // pwrite may write fewer bytes than asked, so each pass resumes at written.
    while (written < size) {
        const ssize_t n = pwrite(fd, data + written, size - written, static_cast<off_t>(written));
        require(n > 0, "cannot write the memory file");
        written += static_cast<std::size_t>(n);
    }
    return path;
}

} // namespace exlog::fuzz
