/*
 * Stores events as a fixed Head followed by the text's bytes, and reads them back in the order
 * written. Writer and reader each work on a duplicate of the caller's descriptor. The writer's
 * finish() has to succeed before the file is read, since add() may leave events in the buffer.
 */
#include "viewer/work_events.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <unistd.h>

namespace exlog::view {

namespace {

// The fixed part of an event as the file holds it; the file is read by
// the process that wrote it, so its layout is this build's.
struct Head {
    std::uint64_t offset;
    std::uint32_t size;
    std::uint8_t kind;
};

// fclose() then closes only the duplicate, and the caller's descriptor stays open.
std::FILE *open_copy(int fd, const char *mode)
{
    const int copy = ::dup(fd);
    std::FILE *file = copy < 0 ? nullptr : ::fdopen(copy, mode);
    if (file == nullptr) {
        // Saved first, because close() may change errno.
        const int error = errno;
        if (copy >= 0)
            ::close(copy);
        throw std::system_error(error, std::generic_category(), "temporary file");
    }
    return file;
}

} // namespace

WorkEventWriter::WorkEventWriter(int fd) : file_(open_copy(fd, "wb")) {}

WorkEventWriter::~WorkEventWriter()
{
    std::fclose(file_);
}

void WorkEventWriter::add(const WorkEvent &event)
{
    Head head{};
    head.offset = event.offset;
    head.size = static_cast<std::uint32_t>(event.text.size());
    head.kind = static_cast<std::uint8_t>(event.kind);
    if (std::fwrite(&head, sizeof head, 1, file_) != 1 ||
        std::fwrite(event.text.data(), 1, event.text.size(), file_) != event.text.size())
        failed_ = true;
}

bool WorkEventWriter::finish()
{
    const bool flushed = std::fflush(file_) == 0;
    return flushed && !failed_ && !std::ferror(file_);
}

WorkEventReader::WorkEventReader(int fd) : file_(nullptr)
{
    // Duplicates share one file position, so rewinding fd also rewinds the copy opened next.
    if (::lseek(fd, 0, SEEK_SET) != 0)
        throw std::system_error(errno, std::generic_category(), "temporary file");
    file_ = open_copy(fd, "rb");
}

WorkEventReader::~WorkEventReader()
{
    std::fclose(file_);
}

bool WorkEventReader::next(WorkEvent &event)
{
    Head head{};
    if (std::fread(&head, sizeof head, 1, file_) != 1)
        return false;
    event.offset = head.offset;
    event.kind = static_cast<WorkEvent::Kind>(head.kind);
    event.text.resize(head.size);
    // A text cut short also gives false, with event already partly overwritten.
    return std::fread(event.text.data(), 1, head.size, file_) == head.size;
}

} // namespace exlog::view
