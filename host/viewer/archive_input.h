// The files inside a compressed file or an archive (packing.h), read as
// they stream: a tar or zip archive gives its members one after another,
// and a compressed file gives the one file that it holds (a compressed
// archive is the archive, in a compressed file). Memory holds a buffer and
// the decompressor's state, never a whole member.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "text/byte_source.h"
#include "viewer/packing.h"

namespace exlog::view {

// Whether this build reads archives (it was built with libarchive).
bool archives_supported();

class ArchiveMembers {
public:
    struct Member {
        // Its path in the archive; empty for the file of a compressed file.
        std::string path;
        // A regular file; else what it is ("a symbolic link", ...), which
        // holds no bytes to read.
        bool regular = true;
        std::string kind;
    };

    // The archive or compressed file whose bytes `packed` gives, from its
    // first byte, named `name` in messages, packed as packing_of() told
    // (not Packing::none). Throws InputError "NAME: cannot read: WHAT"
    // where it cannot be opened.
    ArchiveMembers(codec::ByteSource &packed, std::string name, Packing packing);
    ~ArchiveMembers();
    ArchiveMembers(const ArchiveMembers &) = delete;
    ArchiveMembers &operator=(const ArchiveMembers &) = delete;

    // The next member but a directory; false after the last. Throws
    // InputError where the archive cannot be read further: "NAME: cannot
    // read past its member N (PATH): WHAT; the rest of it is not read", or
    // "NAME: cannot read: WHAT" before its first member.
    bool next(Member &member);

    // The bytes of the member that next() gave last, named `name` in
    // messages. Its read() throws InputError "NAME: cannot read: WHAT (at
    // byte N of it)"; the archive then gives no more members.
    std::unique_ptr<codec::ByteSource> bytes(const std::string &name);

    // The members given so far.
    std::uint64_t count() const { return count_; }

    // libarchive's state (archive_input.cpp).
    class Reader;

private:
    std::unique_ptr<Reader> reader_;
    std::string name_;
    std::string last_path_;
    std::uint64_t count_ = 0;
};

} // namespace exlog::view
