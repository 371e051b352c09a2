// Compressed files and archives, told from their first bytes before the
// form of what they hold is: the viewer reads them through (archive_input.h)
// and tells the form of each file inside as any input's.
#pragma once

#include <string_view>

namespace exlog::view {

enum class Packing { none, gzip, xz, zstd, bzip2, zip, tar };

// What the head of an input is packed in, by its magic number: gzip (1F 8B,
// deflate, no reserved flag), xz (FD '7zXZ' 00), zstd (28 B5 2F FD), bzip2
// ("BZh1" to "BZh9" and a block's or the end's magic), zip (a local header
// "PK\3\4" or the end of an empty archive "PK\5\6"), tar ("ustar" at byte
// 257 and a header whose check sum adds up). A record, a dump, JSON and
// text hold none of these; anything else is `none`.
Packing packing_of(std::string_view head);

// "gzip", "xz", "zstd", "bzip2", "zip" or "tar".
const char *packing_name(Packing packing);

// A file name without what packing adds to it and without its own
// extension, as the name of the device whose file it is:
// "switch-7.txt.gz" and "switch-7.tar.gz" give "switch-7", and
// "sw7.example.com.tar" gives "sw7.example.com" (an archive's name names
// what it holds, with no extension of a file's form). The extensions of
// packing (gz, xz, zst, bz2) go first; then an archive's (tar, tgz, txz,
// tbz2, tzst, zip) and nothing more, or else the file's own last one.
std::string_view device_of_file_name(std::string_view name);

// The default device of a file beneath a directory or in an archive, by its
// path there: its first directory ("switch-7/show-tech.txt" gives
// "switch-7"), or for a file at the top, its name as device_of_file_name
// gives it.
std::string_view device_of_path(std::string_view path);

} // namespace exlog::view
