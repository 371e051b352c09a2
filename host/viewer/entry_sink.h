// Where the viewer's entries go: one sink for each form of output, which
// writes each entry as it comes and says on the report what it could not.
#pragma once

#include "viewer/entry.h"

namespace exlog::view {

class EntrySink {
public:
    virtual ~EntrySink() = default;
    virtual void take(const Entry &entry) = 0;
    // After the last entry; `entries_read` says whether an input of stored
    // entries (no slots of a log) was read through without a fault.
    virtual void finish(bool entries_read) = 0;
};

} // namespace exlog::view
