#include "viewer/pipeline.h"

#include <cstdio>
#include <string>

#include "viewer/data_types.h"
#include "viewer/entry_source.h"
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

std::string count_of(std::uint64_t n, const char *thing)
{
    return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

// The slots of each log that are not shown: the free ones counted, each
// of the others (in_use neither 0 nor 1) named, as the shell stand-in names
// them. With --all-slots they are shown instead.
class SlotTally {
public:
    SlotTally(Report &report, bool all_slots) : report_(report), all_slots_(all_slots) {}

    // Whether the entry goes on to the sink.
    bool pass(const Entry &entry)
    {
        if (!entry.slot)
            return true;
        if (entry.source != source_ || entry.number != number_) {
            finish();
            source_ = entry.source;
            number_ = entry.number;
            place_ = entry.place;
        }
        ++slots_;
        if (all_slots_ || is_shown_slot(entry) || entry.bytes.size() <= log_record::in_use.offset)
            return true;
        if (const std::string why = codec::why_slot_not_shown(entry.bytes.data()); !why.empty())
            report_.note(where(entry), why, some_not_shown);
        else
            ++free_;
        return false;
    }

    // The count of the log seen last.
    void finish()
    {
        if (free_ > 0)
            report_.note(place_, count_of(free_, "free slot") + " of " + std::to_string(slots_) +
                                     " not shown (--all-slots shows them)",
                         all_shown);
        source_.clear();
        number_ = 0;
        slots_ = free_ = 0;
    }

private:
    Report &report_;
    bool all_slots_;
    std::string source_;
    std::size_t number_ = 0;
    std::string place_;
    std::uint64_t slots_ = 0;
    std::uint64_t free_ = 0;
};

// An entry that the input gave more bytes than its record: the rest, which
// no one reads, is told.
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

// An entry that no output can show: unreadable, or too short.
bool is_skipped(const Entry &entry)
{
    return !entry.unreadable.empty() || !too_short(entry).empty();
}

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

void view_inputs(const ViewOptions &options, EntrySink &sink, Report &report)
{
    std::optional<NewSince> old;
    if (options.new_since)
        old.emplace(*options.new_since, options, report);
    TimeOrder order(options);
    EntrySelection<Entry> selection(order.choosing());
    const auto emit = [&](const Entry &entry) {
        sink.take(entry);
        tell_unread(entry, report);
    };
    const auto chosen = [&](Entry entry) {
        const bool skipped = is_skipped(entry);
        const std::optional<std::int32_t> time = order.sorts() ? keys_of(entry, true).time : std::nullopt;
        order.take(std::move(entry), skipped, time, emit);
    };
    bool slots_met = options.slots; // a listing of slots has no line of the time zone
    // Each source of each input (input_sources.h: a file, a directory's
    // files, an archive's members): its entries, each given the device
    // where it names none itself, and what it holds besides.
    const auto read_source = [&](const Source &from, const std::string &device) {
        if (output_failed())
            return;
        Input &input = from.input;
        report.begin_input();
        bool given = false;
        bool all_skipped = true; // every entry given is one that cannot be shown
        SlotTally tally(report, options.all_slots);
        try {
            host::read_naming_file<InputError>(input.name(), [&] {
                const std::unique_ptr<EntrySource> source = open_entries(input, options, report);
                for (Entry entry; !output_failed() && source->next(entry);) {
                    given = true;
                    slots_met = slots_met || entry.slot.has_value();
                    all_skipped = all_skipped && is_skipped(entry);
                    name_device(entry, device);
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
        const std::string named = i < options.file_devices.size() ? options.file_devices[i] : "";
        for_each_source(options.files[i], report,
                        [&](const Source &from) { read_source(from, !named.empty() ? named : from.path_device); });
    }
    if (!output_failed()) {
        selection.finish(chosen);
        order.finish(emit, [] { return !output_failed(); });
    }
    sink.finish(report.some_input_read() && !slots_met);
}

} // namespace exlog::view
