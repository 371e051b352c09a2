// The viewer's inputs, each read by the source of its form, its entries one
// at a time through the stages between the sources and the sink: slots
// that the show command would not show are counted (or, asked for, shown),
// those that --new-since's OLD holds are left out (new_since.h), the
// selection (--tail, --since, --until, --dev-id: selection.h) chooses what
// the sink takes, --sort time orders it (time_sort.h), and the bytes of an
// entry beyond its record are reported as it is shown.
#pragma once

#include "viewer/entry_sink.h"
#include "viewer/report.h"
#include "viewer/view_options.h"

namespace exlog::view {

// Every input of the options in turn. An input that cannot be read is
// reported and the next one is read; a usage error that an input shows
// (binary without --type) throws UsageError. Stops where standard output
// can no longer be written.
void view_inputs(const ViewOptions &options, EntrySink &sink, Report &report);

} // namespace exlog::view
