/*
 * Opens a path for reading only where it names a regular file, and returns an object that owns the
 * descriptor. A failure is recorded in that object, as an errno value or as the kind found, with
 * the descriptor left at -1. Moves hand the descriptor on, so that one object closes it.
 */
#include "common/regular_file.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace exlog::host {

namespace {

// Returns string literals, so the pointer copied by moves stays valid after the object it came
// from.
const char *kind_of(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "a file of another kind";
}

} // namespace

RegularFile RegularFile::open(const std::string &path)
{
    RegularFile file;
    struct stat named {};
    if (stat(path.c_str(), &named) != 0) {
        file.error_ = errno;
        return file;
    }
    if (!S_ISREG(named.st_mode)) {
        file.other_kind_ = kind_of(named.st_mode);
        file.directory_ = S_ISDIR(named.st_mode);
        return file;
    }
    // If a FIFO has replaced the file since stat, O_NONBLOCK lets this return without waiting for
    // a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        file.error_ = errno;
        return file;
    }
    struct stat opened {};
    if (fstat(fd, &opened) != 0) {
        // Saved before close, which may change errno.
        file.error_ = errno;
        close(fd);
        return file;
    }
    if (!S_ISREG(opened.st_mode)) {
        file.other_kind_ = kind_of(opened.st_mode);
        file.directory_ = S_ISDIR(opened.st_mode);
        close(fd);
        return file;
    }
    file.fd_ = fd;
    file.size_ = static_cast<unsigned long long>(opened.st_size);
    return file;
}

RegularFile::RegularFile(RegularFile &&other) noexcept
    : fd_(std::exchange(other.fd_, -1)), error_(other.error_), other_kind_(other.other_kind_),
      directory_(other.directory_), size_(other.size_)
{
}

RegularFile &RegularFile::operator=(RegularFile &&other) noexcept
{
    // A self-move would otherwise close the descriptor and keep its stale number.
    if (this != &other) {
        if (fd_ >= 0)
            close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        error_ = other.error_;
        other_kind_ = other.other_kind_;
        directory_ = other.directory_;
        size_ = other.size_;
    }
    return *this;
}

RegularFile::~RegularFile()
{
    if (fd_ >= 0)
        close(fd_);
}

} // namespace exlog::host
