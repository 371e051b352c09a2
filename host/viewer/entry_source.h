// Where the viewer's entries come from: one source for each form of input,
// which gives the input's entries one at a time as it reads them, in time
// that grows with the input and memory that does not.
#pragma once

#include <memory>

#include "viewer/entry.h"
#include "viewer/report.h"
#include "viewer/view_input.h"
#include "viewer/view_options.h"

namespace exlog::view {

class EntrySource {
public:
    virtual ~EntrySource() = default;
    // The next entry into `entry`; false at the end of the input. A fault
    // of the input goes to the report's input_fault() where it is met;
    // after one that stops the input, the source gives no more entries.
    // Throws InputError where the input cannot be read further.
    virtual bool next(Entry &entry) = 0;
};

// The source for the input's form: --input, or told from the input's head.
// Throws UsageError where the options do not fit the form (a binary or hex
// input without --type, a JSON one with it).
std::unique_ptr<EntrySource> open_source(Input &input, const ViewOptions &options, Report &report);

// The source of an input as the viewer reads every input: text in another
// encoding than UTF-8 read as UTF-8 from the start (Windows-1252 told on
// the report), an input that holds nothing named as empty and giving no
// entry, then open_source.
std::unique_ptr<EntrySource> open_entries(Input &input, const ViewOptions &options, Report &report);

} // namespace exlog::view
