#include "viewer/new_since.h"

#include <algorithm>

#include "common/out_of_memory.h"
#include "viewer/entry_device.h"
#include "viewer/entry_source.h"
#include "viewer/input_sources.h"
#include "viewer/input_format.h"
#include "viewer/view_input.h"

namespace exlog::view {

namespace {

// The options that OLD is read with: those of the inputs, but for an OLD of
// JSON or a console capture, which gives its records' types and stamps
// itself, without --type and --stamp, so that the entries of a whole log
// can be compared with its JSON export.
ViewOptions options_for(const Input &old, const ViewOptions &options)
{
    ViewOptions read_as = options;
    if (options.format != InputFormat::automatic)
        return read_as;
    if (const InputFormat format = format_of(old.head(), old.head_is_whole());
        format == InputFormat::json || format == InputFormat::text) {
        read_as.data_type.reset();
        read_as.slots = false;
        read_as.stamp_sec.reset();
        read_as.stamp_usec.reset();
    }
    return read_as;
}

// An entry of OLD that has no record to compare with, as the outputs tell
// an entry that they skip.
void tell_skipped(const Entry &entry, Report &report)
{
    if (!entry.unreadable.empty())
        report.say(entry.source + ":" + entry.unreadable + "; not read for --new-since", some_not_shown);
    else if (const std::string reason = too_short(entry); !reason.empty())
        report.note(where(entry), reason + "; not read for --new-since", some_not_shown);
}

} // namespace

NewSince::NewSince(const std::string &old, const ViewOptions &options, Report &report)
{
    const std::string name = old == "-" ? std::string("standard input") : old;
    // OLD's own report, so that it counts as no input of the listing; its
    // messages and status go on to the listing's.
    Report of_old([&](const std::string &line) { report.say(line, all_shown); });
    of_old.begin_input();
    bool given = false;
    bool all_skipped = true;
    // OLD is read as any input is: a bundle of yesterday's captures gives
    // each of its members, whose devices its paths name where their texts
    // do not; --device before --new-since names OLD's device.
    const auto read_source = [&](const Source &from) {
        Input &input = from.input;
        const std::string &device = !options.new_since_device.empty() ? options.new_since_device : from.path_device;
        host::read_naming_file<InputError>(input.name(), [&] {
            const std::unique_ptr<EntrySource> source = open_entries(input, options_for(input, options), of_old);
            for (Entry entry; source->next(entry);) {
                given = true;
                name_device(entry, device);
                const std::optional<EntryIdentity> identity = identity_of(entry);
                all_skipped = all_skipped && !identity;
                if (!identity)
                    tell_skipped(entry, of_old);
                if (!identity || (entry.slot && !options.all_slots && !is_shown_slot(entry)))
                    continue;
                held_.push_back(*identity);
                captures_held_ = captures_held_ || entry.captured.has_value();
                if (!entry.captured)
                    if (const std::optional<EntryIdentity> carried = carried_identity_of(entry))
                        carried_.push_back(*carried);
            }
        });
    };
    try {
        for_each_source(old, of_old, read_source);
    } catch (const InputError &e) {
        of_old.input_fault(e.what());
    }
    of_old.end_input(given, given && all_skipped);
    report.raise(of_old.status());
    if (of_old.status() == not_read)
        throw NewSinceError("--new-since: nothing of " + name + " could be read to compare with; nothing is shown");
    for (std::vector<EntryIdentity> *held : {&held_, &carried_}) {
        std::sort(held->begin(), held->end());
        held->erase(std::unique(held->begin(), held->end()), held->end());
        held->shrink_to_fit();
    }
}

bool NewSince::holds(const Entry &entry) const
{
    const auto held = [](const std::vector<EntryIdentity> &in, const std::optional<EntryIdentity> &identity) {
        return identity && std::binary_search(in.begin(), in.end(), *identity);
    };
    const std::optional<EntryIdentity> identity = identity_of(entry);
    if (!identity)
        return false;
    if (held(held_, identity))
        return true;
    // A capture's record against OLD's records with bytes, and a record with
    // bytes against OLD's captures.
    if (entry.captured)
        return held(carried_, identity);
    return captures_held_ && held(held_, carried_identity_of(entry));
}

} // namespace exlog::view
