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
#include "record/log_slots.h"
#include "common/out_of_memory.h"

namespace exlog::view {

namespace {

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

void tell_unread(const Entry &entry, Report &report)
{
    if (entry.size <= entry.bytes.size())
        return;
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
    return std::ferror(stdout) != 0;
}

namespace {

// What the selection looks at in an entry, as entry_keys finds it in the
// entry's --json form: whether it is skipped, its stamp and its device.
EntryKeys keys_of(const Entry &entry, bool needed)
{
    EntryKeys keys;
    keys.skipped = is_skipped(entry);
    if (!needed || keys.skipped)
        return keys;
    if (entry.captured) // what its text carries
        return entry_keys(*entry.captured);
    keys.time = entry.stamp.sec;
    if (entry.data_type == EXCEPTIONLOG_DATA_TYPE_LOG_RECORD)
        keys.dev_id = read(entry.bytes.data(), log_record::dev_id);
    else if (entry.data_type == EXCEPTIONLOG_DATA_TYPE_REPORT)
        keys.dev_id = read(entry.bytes.data(), report::dev_id);
    return keys;
}

} // namespace

InputOutcome read_input(const std::string &file, const ViewOptions &options, Report &report, SlotTally &tally,
                        bool keys_needed, const OfferEntry &offer, const InputPiece *piece)
{
    InputOutcome outcome;
    const auto read_entries = [&](EntrySource &source) {
        for (Entry entry; !output_failed() && source.next(entry);) {
            outcome.given = true;
            outcome.slots_met = outcome.slots_met || entry.slot.has_value();
            outcome.all_skipped = outcome.all_skipped && is_skipped(entry);
            if (!tally.pass(entry))
                continue;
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
                if (!piece->first)
                    start = JsonLinesStart{piece->first_line, piece->values_before};
                const std::unique_ptr<JsonLinesPiece> source = json_lines_piece(bytes, file, report, start);
                read_entries(*source);
                outcome.as_whole = source->read_as_whole(piece->lines_with_values);
                return;
            }
            Input input(file);
            // Text in another encoding is read as UTF-8 from the start.
            if (!options.data_type && !options.slots && options.format != InputFormat::binary &&
                options.format != InputFormat::hex)
                if (const TextEncoding encoding = encoding_of(input.head(), input.head_is_whole());
                    encoding != TextEncoding::utf8) {
                    input.read_as(encoding);
                    if (encoding == TextEncoding::windows1252)
                        report.say(input.name() + ": not UTF-8; read as Windows-1252", all_shown);
                }
            // An empty export among many is named and passed over: it
            // holds no entry, which does not stop the others. Given a
            // data type, an empty file is an entry without bytes.
            if (!options.data_type && !options.slots && is_empty_input(input.head(), input.head_is_whole())) {
                report.empty_input(input.name());
                return;
            }
            read_entries(*open_source(input, options, report));
        });
    } catch (const InputError &e) {
        report.input_fault(e.what());
    }
    return outcome;
}

bool view_whole_input(const std::string &file, const ViewOptions &options, Report &report, bool keys_needed,
                      const OfferEntry &offer)
{
    report.begin_input();
    SlotTally tally(report, options.all_slots);
    const InputOutcome outcome = read_input(file, options, report, tally, keys_needed, offer);
    tally.finish();
    report.end_input(outcome.given, outcome.given && outcome.all_skipped);
    return outcome.slots_met;
}

void view_inputs(const ViewOptions &options, EntrySink &sink, Report &report)
{
    if (view_side_by_side(options, sink, report))
        return;
    EntrySelection<Entry> selection(options);
    const auto emit = [&](const Entry &entry) {
        sink.take(entry);
        tell_unread(entry, report);
    };
    const OfferEntry offer = [&](Entry &&entry, const EntryKeys &keys) {
        selection.offer(keys, std::move(entry), emit);
    };
    bool slots_met = options.slots; // a listing of slots has no line of the time zone
    for (const std::string &file : options.files) {
        slots_met = view_whole_input(file, options, report, selection.needs_keys(), offer) || slots_met;
        if (output_failed())
            break;
    }
    if (!output_failed())
        selection.finish(emit);
    sink.finish(report.some_input_read() && !slots_met);
}

} // namespace exlog::view
