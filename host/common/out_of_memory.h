// A file that a host program reads whole, and all that is built from it,
// may need more memory than is left: the failed allocation is reported with
// the file's name rather than end the program with a bare std::bad_alloc.
#pragma once

#include <new>
#include <string>
#include <utility>

namespace exlog::host {

// The result of read(), or Error("FILE: out of memory while reading it")
// when an allocation fails while it runs. What read() had taken is freed
// by then, so the message has memory to be built in.
template <class Error, class Read> auto read_naming_file(const std::string &file, Read &&read)
{
    try {
        return std::forward<Read>(read)();
    } catch (const std::bad_alloc &) {
        throw Error(file + ": out of memory while reading it");
    }
}

} // namespace exlog::host
