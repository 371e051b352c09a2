// The viewer's inputs, each read by the source of its form, its entries one
// at a time through the stages between the sources and the sink: slots
// that the show command would not show are counted (or, asked for, shown),
// those that --new-since's OLD holds are left out (new_since.h), the
// selection (--tail, --since, --until, --dev-id: selection.h) chooses what
// the sink takes, --sort time orders it (time_sort.h), and the bytes of an
// entry beyond its record are reported as it is shown.
#pragma once

#include <functional>
#include <string>

#include "viewer/entry_sink.h"
#include "viewer/input_piece.h"
#include "viewer/report.h"
#include "viewer/selection.h"
#include "viewer/slot_tally.h"
#include "viewer/view_options.h"

namespace exlog::view {

// Every input of the options in turn (with --jobs, side by side:
// parallel_inputs.h). An input that cannot be read is reported and the
// next one is read; a usage error that an input shows (binary without
// --type) throws UsageError. Stops where standard output can no longer be
// written.
void view_inputs(const ViewOptions &options, EntrySink &sink, Report &report);

// What one input, or a piece of one, gave the stages after it.
struct InputOutcome {
    bool given = false;      // an entry
    bool all_skipped = true; // every entry given is one that cannot be shown
    bool slots_met = false;
    // A piece: whether it was read as the whole input reads it there
    // (JsonLinesPiece::read_as_whole).
    bool as_whole = true;
};

using OfferEntry = std::function<void(Entry &&, const EntryKeys &)>;

// Reads one input (or the piece of it) as view_inputs does: each entry
// that the tally passes goes to `offer` with its keys (all of them where
// `keys_needed`, else only `skipped`). A fault of the input goes to the
// report; begin_input(), end_input() and the tally's finish() are the
// caller's.
// Each entry is given `device` where it names none (name_device). Reads a
// plain file alone: view_side_by_side leaves directories and bundles to
// view_inputs.
InputOutcome read_input(const std::string &file, const std::string &device, const ViewOptions &options,
                        Report &report, SlotTally &tally, bool keys_needed, const OfferEntry &offer,
                        const InputPiece *piece = nullptr);

// Reads one input whole as view_inputs reads each, its entries to `offer`
// (read_input), its faults, the tally of its slots and its end on the
// report. True where it gave a slot.
bool view_whole_input(const std::string &file, const std::string &device, const ViewOptions &options,
                      Report &report, bool keys_needed, const OfferEntry &offer);

// Tells the bytes of an entry beyond its record, as it is shown.
void tell_unread(const Entry &entry, Report &report);

// Whether standard output can no longer be written.
bool output_failed();

} // namespace exlog::view
