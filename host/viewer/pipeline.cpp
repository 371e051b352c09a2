/*
 * Drives entries from the inputs to the sink. For each source, view_inputs lets the slot tally,
 * then the entries of OLD, then the selection turn entries away, and what is left goes through the
 * time order to the sink. The selection and the order may hold entries back, so both are finished
 * after the last source, in that sequence. read_input and view_whole_input do the reading and the
 * tally for one file or a piece of it and hand the entries to a callback instead. A failed
 * standard output stops the loops early.
 */
#include "viewer/pipeline.h"

#include <cstdio>
#include <string>

#include "viewer/bytes_source.h"
#include "viewer/data_types.h"
#include "viewer/entry_source.h"
#include "viewer/json_source.h"
#include "viewer/parallel_inputs.h"
#include "exception_report_layout.h"
#include "viewer/input_format.h"
#include "viewer/input_sources.h"
#include "viewer/entry_device.h"
#include "record/log_slots.h"
#include "common/out_of_memory.h"
#include "viewer/new_since.h"
#include "viewer/selection.h"
#include "viewer/time_sort.h"

namespace exlog::view {

namespace {

// Adds a plain "s" for every number but one: 0 gives "0 bytes", 1 gives "1 byte".
std::string count_of(std::uint64_t n, const char *thing)
{
    return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

// An entry that no output can show: unreadable, or too short.
bool is_skipped(const Entry &entry)
{
    return !entry.unreadable.empty() || !too_short(entry).empty();
}

} // namespace

// Works from the difference between the entry's full size and the bytes kept of it. With a size of
// 660 and 100 bytes kept, 560 bytes are told as unread, and since 660 is two times 330, the hint
// about a whole log is added too.
void tell_unread(const Entry &entry, Report &report)
{
    // Also keeps the unsigned subtraction below from wrapping round.
    if (entry.size <= entry.bytes.size())
        return;
    // A data type that is not known has no record size to name, so the text falls back on the
    // number of bytes kept.
    const DataKind *kind = kind_of(entry.data_type);
    const std::uint64_t unread = entry.size - entry.bytes.size();
    std::string what = count_of(unread, "byte") + " after its " +
                       (kind != nullptr ? std::to_string(kind->record_size) + "-byte " + kind->title
                                        : "first " + std::to_string(entry.bytes.size())) +
                       " left unread (" + std::to_string(entry.size) + " bytes in all)";
    if (entry.size % codec::slot_size == 0)
        what += "; " + std::to_string(entry.size) + " bytes are " +
                count_of(entry.size / codec::slot_size, "whole 330-byte slot") +
                ": it looks like a whole log, which --type slots reads";
    report.note(entry.place, what, some_not_shown);
}

bool output_failed()
{
    // The error flag of a stream stays set once a write has failed, so a loop that asks between
    // entries sees a failure from any earlier write.
    return std::ferror(stdout) != 0;
}

namespace {

// What the selection looks at in an entry, as entry_keys finds it in the
// entry's --json form: whether it is skipped, its stamp and its device.
EntryKeys keys_of(const Entry &entry, bool needed)
{
    EntryKeys keys;
    keys.skipped = is_skipped(entry);
    // A skipped entry may be shorter than its layout, so it must leave here, before the reads of
    // its bytes below. Where keys are not needed, the empty time and device must not be filtered
    // on.
    if (!needed || keys.skipped)
        return keys;
    if (entry.captured) // what its text carries
        return entry_keys(captured_json(*entry.captured));
    // An entry of another data type keeps an empty dev_id, which a --dev-id choice turns away.
    keys.time = entry.stamp.sec;
    if (entry.data_type == EXCEPTIONLOG_DATA_TYPE_LOG_RECORD)
        keys.dev_id = read(entry.bytes.data(), log_record::dev_id);
    else if (entry.data_type == EXCEPTIONLOG_DATA_TYPE_REPORT)
        keys.dev_id = read(entry.bytes.data(), report::dev_id);
    return keys;
}

} // namespace

// An InputError ends the reading but not the call: it goes to the report, and the outcome still
// tells what was met before it. Other exceptions, such as UsageError, pass through to the caller.
InputOutcome read_input(const std::string &file, const std::string &device, const ViewOptions &options,
                        Report &report, SlotTally &tally, bool keys_needed, const OfferEntry &offer,
                        const InputPiece *piece)
{
    InputOutcome outcome;
    const auto read_entries = [&](EntrySource &source) {
        // Output is tested before the source is asked, so nothing more is read once it has failed.
        for (Entry entry; !output_failed() && source.next(entry);) {
            // Set before the tally has its say: an input of nothing but free slots still counts as
            // one that gave entries.
            outcome.given = true;
            outcome.slots_met = outcome.slots_met || entry.slot.has_value();
            outcome.all_skipped = outcome.all_skipped && is_skipped(entry);
            name_device(entry, device);
            if (!tally.pass(entry))
                continue;
            // The keys are made before the offer, since the callback may move the entry's contents
            // away.
            const EntryKeys keys = keys_of(entry, keys_needed);
            offer(std::move(entry), keys);
        }
    };
    try {
        host::read_naming_file<InputError>(file == "-" ? std::string("standard input") : file, [&] {
            if (piece != nullptr) {
                PieceInput bytes(file, *piece);
                if (piece->form == InputPiece::Form::slots) {
                    read_entries(*slot_piece_entries(binary_chunks(bytes), file, report,
                                                     SlotPieceStart{piece->first_slot, piece->shown_before}));
                    return;
                }
                std::optional<JsonLinesStart> start;
                // Only a later piece has lines and values before it to carry on from.
                if (!piece->first)
                    start = JsonLinesStart{piece->first_line, piece->values_before};
                const std::unique_ptr<JsonLinesPiece> source = json_lines_piece(bytes, file, report, start);
                read_entries(*source);
                // Asked after the entries have been read, as the answer is about the reading just
                // done.
                outcome.as_whole = source->read_as_whole(piece->lines_with_values);
                return;
            }
            Input input(file);
            read_entries(*open_entries(input, options, report));
        });
    } catch (const InputError &e) {
        report.input_fault(e.what());
    }
    return outcome;
}

bool view_whole_input(const std::string &file, const std::string &device, const ViewOptions &options,
                      Report &report, bool keys_needed, const OfferEntry &offer)
{
    // The order matters: begin_input clears the faults of the input before, the tally tells its
    // last log while this input is still open, and end_input turns the faults gathered into a
    // status.
    report.begin_input();
    SlotTally tally(report, options.all_slots);
    const InputOutcome outcome = read_input(file, device, options, report, tally, keys_needed, offer);
    tally.finish();
    // all_skipped starts out true, so without the test of `given` an input with no entries would
    // count as one whose entries were all skipped.
    report.end_input(outcome.given, outcome.given && outcome.all_skipped);
    return outcome.slots_met;
}

void view_inputs(const ViewOptions &options, EntrySink &sink, Report &report)
{
    // True means that the inputs have been dealt with there, the sink included, so nothing is left
    // to do here.
    if (view_side_by_side(options, sink, report))
        return;
    std::optional<NewSince> old;
    if (options.new_since)
        old.emplace(*options.new_since, options, report);
    TimeOrder order(options);
    EntrySelection<Entry> selection(order.choosing());
    // The note on unread bytes comes after the entry has gone to the sink, and only for entries
    // that get that far.
    const auto emit = [&](const Entry &entry) {
        sink.take(entry);
        tell_unread(entry, report);
    };
    // Taken by reference, not moved from: the entry read keeps its storage
    // (and a capture's source its record's room) for the next.
    const auto chosen = [&](Entry &&entry) {
        // The time is worked out anew because the selection may have been given keys with only
        // `skipped` set. It is left out when nothing is sorted, which spares a capture its
        // conversion to JSON.
        const bool skipped = is_skipped(entry);
        const std::optional<std::int32_t> time = order.sorts() ? keys_of(entry, true).time : std::nullopt;
        order.take(entry, skipped, time, emit);
    };
    bool slots_met = options.slots; // a listing of slots has no line of the time zone
    // Each source of each input (input_sources.h: a file, a directory's
    // files, an archive's members): its entries, each given the device
    // where it names none itself, and what it holds besides.
    const auto read_source = [&](const Source &from, const std::string &device) {
        if (output_failed())
            return;
        report.begin_input();
        bool given = false;
        bool all_skipped = true; // every entry given is one that cannot be shown
        SlotTally tally(report, options.all_slots);
        try {
            host::read_naming_file<InputError>(from.input.name(), [&] {
                const std::unique_ptr<EntrySource> source = open_entries(from.input, options, report);
                for (Entry entry; !output_failed() && source->next(entry);) {
                    given = true;
                    slots_met = slots_met || entry.slot.has_value();
                    all_skipped = all_skipped && is_skipped(entry);
                    name_device(entry, device);
                    // OLD is asked only about entries that the tally has passed.
                    if (!tally.pass(entry) || (old && old->holds(entry)))
                        continue;
                    const EntryKeys keys = keys_of(entry, selection.needs_keys());
                    selection.offer(keys, std::move(entry), chosen);
                }
            });
        } catch (const InputError &e) {
            report.input_fault(e.what());
        } catch (const UsageError &e) {
            // A file of a bundle that the options do not fit is passed over.
            if (!from.bundled)
                throw;
            report.input_fault(e.what());
        }
        tally.finish();
        report.end_input(given, given && all_skipped);
    };
    for (std::size_t i = 0; i < options.files.size() && !output_failed(); ++i) {
        // --device, where given, over what a bundle's path names.
        const std::string named = options.device_of_input(i);
        for_each_source(options.files[i], report,
                        [&](const Source &from) { read_source(from, !named.empty() ? named : from.path_device); });
    }
    if (!output_failed()) {
        // The selection goes first because it passes its held entries to `chosen`, which puts them
        // into the time order. Finished the other way round, the order would miss the entries that
        // --tail kept.
        selection.finish(chosen);
        order.finish(emit, [] { return !output_failed(); });
    }
    sink.finish(report.some_input_read() && !slots_met);
}

} // namespace exlog::view
