#include "viewer/archive_input.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "viewer/entry.h"

#ifdef EXCEPTIONLOG_HAVE_LIBARCHIVE
#include <archive.h>
#include <archive_entry.h>
#endif

namespace exlog::view {

#ifdef EXCEPTIONLOG_HAVE_LIBARCHIVE

namespace {

// The most of a member's path, or of libarchive's words, that a name or a
// message shows: a message stays one short line however deep the bundle.
constexpr std::size_t shown_bytes = 120;

// A member's path or libarchive's words as messages show them: a control
// byte, which would break the message's line or act on a terminal, as
// \xHH, and past shown_bytes cut, "..." in place of the rest.
std::string shown_path(std::string_view path)
{
    const bool cut = path.size() > shown_bytes;
    path = path.substr(0, shown_bytes);
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(path.size());
    for (const char c : path) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) {
            shown += "\\x";
            shown += digits[b >> 4];
            shown += digits[b & 0x0F];
        } else {
            shown += c;
        }
    }
    return cut ? shown + "..." : shown;
}

} // namespace

bool archives_supported()
{
    return true;
}

// libarchive's reader over the packed bytes. A fault of those bytes (an
// InputError of the file or of an archive around this one) cannot pass
// through libarchive's C code: it is kept, libarchive is told that the
// read failed, and it is thrown again once libarchive returns.
class ArchiveMembers::Reader {
public:
    Reader(codec::ByteSource &packed, std::string name, bool compressed)
        : packed_(packed), name_(std::move(name)), buffer_(64 << 10), compressed_(compressed)
    {
        if (archive_ == nullptr)
            throw std::bad_alloc();
        // A compressed file gives the one file that it holds, whatever that
        // is; an archive in it is told from its own head and unpacked by
        // the next reader, so that libarchive never takes a file that
        // starts with zeros (a log of free slots) for an empty tar.
        if (compressed) {
            archive_read_support_filter_gzip(archive_);
            archive_read_support_filter_xz(archive_);
            archive_read_support_filter_zstd(archive_);
            archive_read_support_filter_bzip2(archive_);
            archive_read_support_format_empty(archive_);
            archive_read_support_format_raw(archive_);
        } else {
            archive_read_support_format_tar(archive_);
            archive_read_support_format_zip_streamable(archive_);
        }
        if (archive_read_open(archive_, this, nullptr, &Reader::read_packed, nullptr) != ARCHIVE_OK)
            fail(name_ + ": cannot read: ");
    }
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    // The next entry's header, or null after the last one.
    archive_entry *next_header(std::uint64_t count, const std::string &last_path)
    {
        if (broken_)
            return nullptr;
        archive_entry *entry = nullptr;
        start_member();
        const int status = archive_read_next_header(archive_, &entry);
        if (status == ARCHIVE_EOF)
            return nullptr;
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
            broken_ = true;
            if (count == 0)
                fail(name_ + ": cannot read: ");
            const std::string past = " past its member " + std::to_string(count) + " (" + last_path + ")";
            const std::string rest = "; the rest of it is not read";
            fail(name_ + ": cannot read" + past + ": ", rest, "," + past + rest);
        }
        return entry;
    }

    bool compressed() const { return compressed_; }

    // The member's bytes a block at a time as libarchive decodes them, so
    // that those before a fault are given before it is thrown. A gap
    // between blocks (a sparse file) is zeros.
    std::size_t read_member(char *into, std::size_t size, const std::string &member, bool in_archive,
                            std::uint64_t at)
    {
        while (block_left_ == 0) {
            if (broken_ || member_ended_)
                return 0;
            const void *block = nullptr;
            std::size_t length = 0;
            la_int64_t offset = 0;
            const int status = archive_read_data_block(archive_, &block, &length, &offset);
            if (status == ARCHIVE_EOF) {
                member_ended_ = true;
                return 0;
            }
            if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
                broken_ = true;
                const std::string rest = in_archive ? "; the rest of " + name_ + " is not read" : std::string();
                fail(member + ": cannot read: ", " (at byte " + std::to_string(at) + " of it)" + rest,
                     ", in " + member + " at byte " + std::to_string(at) + rest);
            }
            block_ = static_cast<const char *>(block);
            block_left_ = length;
            gap_ = offset > 0 && static_cast<std::uint64_t>(offset) > at ? static_cast<std::uint64_t>(offset) - at : 0;
        }
        if (gap_ > 0) {
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(gap_, size));
            std::memset(into, 0, n);
            gap_ -= n;
            return n;
        }
        const std::size_t n = std::min(size, block_left_);
        std::memcpy(into, block_, n);
        block_ += n;
        block_left_ -= n;
        return n;
    }

    // A new member starts: what is left of the last one is skipped.
    void start_member()
    {
        block_ = nullptr;
        block_left_ = 0;
        gap_ = 0;
        member_ended_ = false;
    }

private:
    static la_ssize_t read_packed(archive *a, void *self, const void **buffer)
    {
        auto *reader = static_cast<Reader *>(self);
        try {
            const std::size_t n = reader->packed_.read(reader->buffer_.data(), reader->buffer_.size());
            *buffer = reader->buffer_.data();
            return static_cast<la_ssize_t>(n);
        } catch (...) {
            reader->fault_ = std::current_exception();
            archive_set_error(a, EIO, "the bytes of the archive cannot be read");
            return -1;
        }
    }

    // Throws the fault of the packed bytes where there was one, followed by
    // `context` (where in this archive it was met), else InputError with
    // libarchive's words between `lead` and `tail`.
    [[noreturn]] void fail(const std::string &lead, const std::string &tail = "", const std::string &context = "")
    {
        if (fault_) {
            try {
                std::rethrow_exception(std::exchange(fault_, nullptr));
            } catch (const InputError &e) {
                throw InputError(e.what() + context);
            }
        }
        const char *what = archive_error_string(archive_);
        throw InputError(lead + shown_path(what != nullptr ? what : "unknown fault") + tail);
    }

    codec::ByteSource &packed_;
    std::string name_;
    std::vector<char> buffer_;
    bool compressed_;
    // Freed whether the constructor finished or threw.
    std::unique_ptr<archive, int (*)(archive *)> handle_{archive_read_new(), &archive_read_free};
    archive *archive_ = handle_.get();
    std::exception_ptr fault_;
    bool broken_ = false;
    const char *block_ = nullptr; // of the member, not yet given
    std::size_t block_left_ = 0;
    std::uint64_t gap_ = 0; // zeros before it
    bool member_ended_ = false;
};

namespace {

class MemberBytes final : public codec::ByteSource {
public:
    MemberBytes(ArchiveMembers::Reader &reader, std::string name, bool in_archive)
        : reader_(reader), name_(std::move(name)), in_archive_(in_archive)
    {
    }

    std::size_t read(char *into, std::size_t size) override
    {
        const std::size_t n = reader_.read_member(into, size, name_, in_archive_, given_);
        given_ += n;
        return n;
    }

private:
    ArchiveMembers::Reader &reader_;
    std::string name_;
    bool in_archive_;
    std::uint64_t given_ = 0;
};

const char *kind_of(const archive_entry *entry)
{
    if (archive_entry_hardlink(const_cast<archive_entry *>(entry)) != nullptr)
        return "a hard link to another member";
    switch (archive_entry_filetype(const_cast<archive_entry *>(entry))) {
    case AE_IFREG:
        return nullptr;
    case AE_IFLNK:
        return "a symbolic link";
    default:
        return "no regular file";
    }
}

} // namespace

ArchiveMembers::ArchiveMembers(codec::ByteSource &packed, std::string name, Packing packing)
    : reader_(std::make_unique<Reader>(packed, name, packing != Packing::tar && packing != Packing::zip)),
      name_(std::move(name))
{
}

ArchiveMembers::~ArchiveMembers() = default;

bool ArchiveMembers::next(Member &member)
{
    for (archive_entry *entry; (entry = reader_->next_header(count_, last_path_)) != nullptr;) {
        if (reader_->compressed()) {
            member = Member{};
            ++count_;
            return true;
        }
        if (archive_entry_filetype(entry) == AE_IFDIR)
            continue;
        const char *path = archive_entry_pathname(entry);
        member = Member{};
        member.path = shown_path(path != nullptr ? path : "");
        if (const char *kind = kind_of(entry); kind != nullptr) {
            member.regular = false;
            member.kind = kind;
        }
        last_path_ = member.path;
        ++count_;
        return true;
    }
    return false;
}

std::unique_ptr<codec::ByteSource> ArchiveMembers::bytes(const std::string &name)
{
    return std::make_unique<MemberBytes>(*reader_, name, !reader_->compressed());
}

#else // without libarchive: every packed input is told as not read

bool archives_supported()
{
    return false;
}

class ArchiveMembers::Reader {};

ArchiveMembers::ArchiveMembers(codec::ByteSource &, std::string name, Packing) : name_(std::move(name))
{
    throw InputError(name_ + ": cannot read: this build reads no archive or compressed file (built without libarchive)");
}

ArchiveMembers::~ArchiveMembers() = default;

bool ArchiveMembers::next(Member &)
{
    return false;
}

std::unique_ptr<codec::ByteSource> ArchiveMembers::bytes(const std::string &)
{
    return nullptr;
}

#endif

} // namespace exlog::view
