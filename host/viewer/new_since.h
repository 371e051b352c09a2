// --new-since OLD: the entries that OLD does not hold are shown, those that
// it holds (the same record of the same device: entry_identity.h) are left
// out, silently.
//
// OLD is read before the inputs, as every input is (its form told the same
// way, with the same --type and --input), and only the identities of its
// entries are kept, in sorted arrays: 16 bytes for each record of a
// capture that it shows, 32 for a record with bytes, which is also held as
// a capture of it would carry it (a million records in 32 MiB at most). Its slots that the show command
// would not show (free, or in_use neither 0 nor 1) hold no record, unless
// --all-slots shows them. Its messages are told with its name as those of
// any input; an entry of it that cannot be read makes exit status 1.
//
// A capture's record and a record with bytes are compared by what a capture
// of the latter's listing would carry (carried_identity_of), either way.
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

private:
    // Of its records with bytes, and of its captures' records.
    std::vector<EntryIdentity> held_;
    // Of its records with bytes, as a capture would carry them.
    std::vector<EntryIdentity> carried_;
    bool captures_held_ = false;
};

} // namespace exlog::view
