/*
 * Chooses how one input is turned into entries and gives the caller a source to pull them from
 * with next. The format is the one that --input names, or else the one told from the input's head,
 * and each format first refuses the options that contradict what its data already carries.
 * Captures go through CapturedEntries and JSON through json_entries, while binary and hex input
 * become byte chunks that are then cut into slots or records. CapturedEntries keeps the report by
 * reference, so the report must outlive it.
 */
#include "entry_source.h"

#include "byte_entries.h"
#include "capture_entries.h"
#include "input_format.h"
#include "json_entries.h"

namespace exlog::view {

namespace {

// The records of a console capture as entries that carry their --json
// object; the capture's notes go to the report where they stand.
class CapturedEntries final : public EntrySource {
public:
    CapturedEntries(Input &input, Report &report) : entries_(input, input.name()), report_(report) {}

    bool next(Entry &entry) override
    {
        // One call may pass several notes to the report before it reaches a record; only a record
        // or the end of the capture ends it.
        for (CaptureItem item; entries_.next(item);) {
            if (item.is_note) {
                report_.say(item.note, item.record_skipped ? some_not_shown : all_shown);
                continue;
            }
            // The caller may hand in the entry of the call before, so it is reset and no field of
            // that record stays behind.
            entry = Entry{};
            // value gives its second argument where the key is absent, so a record without a data
            // type gets 0.
            entry.source = item.entry.value("source", std::string());
            entry.number = item.entry.value("entry", std::size_t{0});
            entry.place = entry.source + ", entry " + std::to_string(entry.number);
            entry.data_type = item.entry.value("data_type", 0);
            // Moved last, since the lines above still read item.entry.
            entry.captured = std::move(item.entry);
            return true;
        }
        return false;
    }

private:
    CaptureEntries entries_;
    Report &report_;
};

} // namespace

std::unique_ptr<EntrySource> open_source(Input &input, const ViewOptions &options, Report &report)
{
    const InputFormat format = options.format == InputFormat::automatic
                                   ? format_of(input.head(), input.head_is_whole())
                                   : options.format;
    const std::string &name = input.name();
    if (format == InputFormat::text) {
        // data_type and stamp_sec count as given by being set, not by their value: --stamp 0 is
        // refused here too.
        if (options.data_type || options.slots || options.stamp_sec)
            throw UsageError(name + ": a console capture gives each record's layout and time; --type and --stamp "
                                    "are for binary and hex input");
        // Its text names errtypes and layers without their codes, by which
        // the summary counts.
        if (options.summary)
            throw UsageError(name + ": --summary counts decoded records by their codes, which a console capture "
                                    "does not all carry; --json or --csv give its records");
        // The capture names no zone: the one that its times are read in is
        // said, as a listing's first line says it.
        if (!options.zone_named.empty())
            report.say(name + ": a console capture names no time zone; its times are read in " +
                           options.zone_named,
                       all_shown);
        return std::make_unique<CapturedEntries>(input, report);
    }
    if (format == InputFormat::json) {
        if (options.data_type || options.slots || options.stamp_sec)
            throw UsageError(name + ": a JSON file gives each entry's data type and stamp; --type and --stamp are "
                                    "for binary and hex input");
        return json_entries(input, report);
    }
    if (!options.data_type && !options.slots)
        throw UsageError(name + ": a binary or hex record needs its data type: --type log, report or a number, "
                                "or --type slots for a whole log");
    std::unique_ptr<ByteChunks> chunks = format == InputFormat::hex ? hex_chunks(input, report) : binary_chunks(input);
    // A whole log is settled here, so below this point data_type holds a value.
    if (options.slots)
        return slot_entries(std::move(chunks), name, report);
    // Stays empty without --stamp, which is not the same as a stamp of 0; --stamp 100 alone gives
    // {100, 0}.
    std::optional<entry_stamp_t> stamp;
    if (options.stamp_sec)
        stamp = entry_stamp_t{*options.stamp_sec, options.stamp_usec.value_or(0)};
    return record_entries(std::move(chunks), name, *options.data_type, stamp);
}

} // namespace exlog::view
