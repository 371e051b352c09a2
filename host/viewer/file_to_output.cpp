/*
 * Copies in two stages that share the offset `at`: sendfile goes as far as it can, then pread and
 * fwrite carry on from there. The flush before them keeps earlier stdio output ahead of these
 * bytes.
 */
#include "viewer/file_to_output.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include <sys/sendfile.h>
#include <unistd.h>

#include "common/standard_output.h"
#include "viewer/pipeline.h"

namespace exlog::view {

bool copy_to_output(int file, std::uint64_t from, std::uint64_t to)
{
    if (output_failed())
        return false;
    if (from >= to)
        return true;
    host::flush_standard_output();
    if (output_failed())
        return false;
    auto at = static_cast<off_t>(from);
    const auto left = [&] { return to - static_cast<std::uint64_t>(at); };
    while (left() > 0) {
        // sendfile moves `at` on by itself. At most 1 GiB is asked for at a time, so a range of 3
        // GiB takes at least three calls.
        const ssize_t n =
            ::sendfile(STDOUT_FILENO, file, &at, static_cast<std::size_t>(std::min<std::uint64_t>(left(), 1U << 30)));
        if (n <= 0 && !(n < 0 && errno == EINTR))
            break; // the rest through stdio, which tells why
    }
    char buffer[1 << 16];
    while (left() > 0 && !output_failed()) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, left()));
        const ssize_t n = ::pread(file, buffer, want, at);
        // A read of 0 means that the file ends before `to`; it sets no errno, so EIO stands in.
        if (n <= 0)
            throw std::runtime_error(std::string("a temporary file under TMPDIR: cannot read: ") +
                                     std::strerror(n < 0 ? errno : EIO));
        std::fwrite(buffer, 1, static_cast<std::size_t>(n), stdout);
        at += n;
    }
    host::flush_standard_output();
    return !output_failed();
}

} // namespace exlog::view
