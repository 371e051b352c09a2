// A file that a host program reads, opened only where it is a regular file
// and without blocking: the zone file of --tz and the catalogue file of
// --catalogue. A FIFO would block the open until a writer comes, and a
// device may; neither is ever opened.
#pragma once

#include <string>

namespace exlog::host {

class RegularFile {
public:
    // Looks at the path with stat first, so that nothing but a regular file
    // is opened; opens it for reading, non-blocking all the same, and
    // checks the descriptor again in case the path changed in between.
    static RegularFile open(const std::string &path);

    RegularFile(RegularFile &&other) noexcept;
    RegularFile &operator=(RegularFile &&other) noexcept;
    RegularFile(const RegularFile &) = delete;
    RegularFile &operator=(const RegularFile &) = delete;
    ~RegularFile();

    // The descriptor of the file opened, or -1.
    int descriptor() const { return fd_; }
    bool is_open() const { return fd_ >= 0; }
    // The errno value of a path that cannot be looked at or opened; 0 for
    // one that was opened or that names something else than a regular file.
    int error() const { return error_; }
    // What the path names where it is not a regular file ("a FIFO", "a
    // directory"), else null.
    const char *other_kind() const { return other_kind_; }
    bool is_directory() const { return directory_; }
    // The size of the file opened, as its descriptor tells it.
    unsigned long long size() const { return size_; }

private:
    RegularFile() = default;

    int fd_ = -1;
    int error_ = 0;
    const char *other_kind_ = nullptr;
    bool directory_ = false;
    unsigned long long size_ = 0;
};

} // namespace exlog::host
