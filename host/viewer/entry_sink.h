// Where the viewer's entries go: one sink for each form of output, which
// writes each entry as it comes and says on the report what it could not.
#pragma once

#include <functional>

#include "viewer/entry.h"

namespace exlog::view {

class EntrySink {
public:
    virtual ~EntrySink() = default;
    virtual void take(const Entry &entry) = 0;
    // After the last entry; `entries_read` says whether an input of stored
    // entries (no slots of a log) was read through without a fault.
    virtual void finish(bool entries_read) = 0;

    // Inputs read side by side (parallel_inputs.h): what the whole output
    // holds once before its entries (the listing's line of the time zone,
    // the CSV header) is not written by a worker's sink, which calls `mark`
    // where it would write it, once until this is called again; the
    // parent's sink writes it at the first mark with write_once(), and
    // finish() then leaves it out.
    virtual void mark_once(const std::function<void()> &mark) { (void)mark; }
    virtual void write_once() {}
};

} // namespace exlog::view
