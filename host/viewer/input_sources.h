// One input of the command line as the sources of entries that it holds: a
// file is one; a directory, each file beneath it; a compressed file, the
// file it holds; an archive, each of its members, one at a time as it
// streams. Each source is an Input of its own, whose form is told as any
// input's.
#pragma once

#include <functional>
#include <string>

#include "viewer/report.h"
#include "viewer/view_input.h"

namespace exlog::view {

struct Source {
    Input &input;
    // The device that its path names, for a member of an archive or a file
    // beneath a directory (packing.h: device_of_path); empty for a file
    // named on the command line, or a compressed one.
    std::string path_device;
    // Whether it is one of the files that a directory or an archive holds:
    // what it is, if not an input the options fit, is a fault of its own
    // and stops none of the others.
    bool bundled = false;
};

// The most packings within one another that are opened (a compressed tar
// is two: the tar in a compressed file): one deeper is named and not read.
inline constexpr int most_nested_packings = 8;

// Calls `read` for each source of `file` ("-": standard input) in turn: the
// files beneath a directory in the byte order of their names, each
// directory's files and directories as they come in that order, but hidden
// ones (whose names start with a dot) as ls leaves them out; the
// members of an archive in their order in it, but its directories. A fault
// of the input itself (a file or directory that cannot be opened or read,
// an archive that cannot be read further) is reported as an input of its
// own, after the sources read before it; so is an archive or directory
// that holds no file (empty). A member that is no file (a link) and a file
// beneath a directory that is none (a FIFO, a device) hold no entry: they
// are named as not read, which leaves the exit status as it is. Throws
// what `read` throws.
void for_each_source(const std::string &file, Report &report, const std::function<void(const Source &)> &read);

} // namespace exlog::view
