// --new-since OLD: the entries that OLD does not hold are shown, those that
// it holds (the same record of the same device: entry_identity.h) are left
// out, silently.
//
// OLD is read before the inputs, as every input is (its form told the same
// way, with the same --type and --input), and only the identities of its
// entries are kept: 16 bytes for each entry that it shows, in one sorted
// array (a million records in 16 MiB). Its slots that the show command
// would not show (free, or in_use neither 0 nor 1) hold no record, unless
// --all-slots shows them. Its messages are told with its name as those of
// any input; an entry of it that cannot be read makes exit status 1.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "viewer/entry.h"
#include "viewer/entry_identity.h"
#include "viewer/report.h"
#include "viewer/view_options.h"

namespace exlog::view {

// An OLD of which nothing could be read: with nothing to compare with,
// nothing is shown.
class NewSinceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class NewSince {
public:
    // Reads `old`. Throws NewSinceError, after its faults are told, and
    // UsageError where the options do not fit its form.
    NewSince(const std::string &old, const ViewOptions &options, Report &report);

    // Whether OLD holds the entry's record; never for a skipped entry.
    bool holds(const Entry &entry) const;

    std::size_t size() const { return held_.size(); }

private:
    std::vector<EntryIdentity> held_; // sorted, each once
};

} // namespace exlog::view
