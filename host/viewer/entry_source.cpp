#include "viewer/entry_source.h"

#include "viewer/bytes_source.h"
#include "viewer/capture_source.h"
#include "viewer/input_format.h"
#include "viewer/json_source.h"

namespace exlog::view {

namespace {

// The records of a console capture as entries that carry their --json
// object; the capture's notes go to the report where they stand. A record
// that is not given is a fault of the input, so that one of whose records
// none could be read is one that nothing could be read of; a capture in
// which no record is found at all is told as such.
class CapturedEntries final : public EntrySource {
public:
    CapturedEntries(Input &input, Report &report, std::string zone_note, codec::CaptureOptions options)
        : entries_(input, input.name(), input.head(), options), name_(input.name()), report_(report),
          zone_note_(std::move(zone_note))
    {
    }

    bool next(Entry &entry) override
    {
        while (entries_.next(item_)) {
            tell_zone();
            if (item_.is_note) {
                if (item_.record_skipped) {
                    report_.input_fault(item_.note);
                    record_met_ = true;
                } else {
                    report_.say(item_.note, all_shown);
                }
                continue;
            }
            record_met_ = true;
            // The entry before, where the caller has let it be, lends its
            // room to this one.
            if (entry.captured)
                entries_.recycle(std::move(*entry.captured));
            std::string place = std::move(entry.place);
            entry = Entry{};
            entry.source = name_;
            entry.number = item_.entry.number;
            place.assign(entry.source).append(", entry ").append(std::to_string(entry.number));
            entry.place = std::move(place);
            entry.data_type = item_.entry.data_type;
            entry.device = item_.entry.device;
            entry.captured = std::move(item_.entry);
            return true;
        }
        if (!record_met_) {
            record_met_ = true;
            report_.input_fault(name_ + ": no record found in it (read as a console capture)");
        }
        return false;
    }

private:
    // The zone that its times are read in, said once it gives anything.
    void tell_zone()
    {
        if (!zone_note_.empty())
            report_.say(zone_note_, all_shown);
        zone_note_.clear();
    }

    CaptureEntries entries_;
    CaptureItem item_; // the item last taken, kept from call to call
    std::string name_;
    Report &report_;
    std::string zone_note_;
    bool record_met_ = false; // a record, or a note of one not given
};

// An input that gives no entry: what it is was told already.
class NoEntries final : public EntrySource {
public:
    bool next(Entry &) override { return false; }
};

} // namespace

std::unique_ptr<EntrySource> open_source(Input &input, const ViewOptions &options, Report &report)
{
    const InputFormat format = options.format == InputFormat::automatic
                                   ? format_of(input.head(), input.head_is_whole())
                                   : options.format;
    const std::string &name = input.name();
    if (format == InputFormat::text) {
        if (options.data_type || options.slots || options.stamp_sec)
            throw UsageError(name + ": a console capture gives each record's layout and time; --type and --stamp "
                                    "are for binary and hex input");
        // The capture names no zone: the one that its times are read in is
        // said, as a listing's first line says it.
        std::string zone_note;
        if (!options.zone_named.empty())
            zone_note = name + ": a console capture names no time zone; its times are read in " + options.zone_named;
        return std::make_unique<CapturedEntries>(input, report, std::move(zone_note),
                                                 codec::CaptureOptions{options.wrap_width});
    }
    if (format == InputFormat::json) {
        if (options.data_type || options.slots || options.stamp_sec)
            throw UsageError(name + ": a JSON file gives each entry's data type and stamp; --type and --stamp are "
                                    "for binary and hex input");
        return json_source(input, report);
    }
    // Text that is none of the forms: no dump, and so no record.
    if (format == InputFormat::hex && options.format == InputFormat::automatic && !options.data_type && !options.slots &&
        !looks_like_hex(input.head())) {
        report.input_fault(name + ": no record found in it (text that is no console capture, JSON or hex dump)");
        return std::make_unique<NoEntries>();
    }
    if (!options.data_type && !options.slots)
        throw UsageError(name + ": a binary or hex record needs its data type: --type log, report or a number, "
                                "or --type slots for a whole log");
    std::unique_ptr<ByteChunks> chunks = format == InputFormat::hex ? hex_chunks(input, report) : binary_chunks(input);
    if (options.slots)
        return slot_entries(std::move(chunks), name, report);
    std::optional<entry_stamp_t> stamp;
    if (options.stamp_sec)
        stamp = entry_stamp_t{*options.stamp_sec, options.stamp_usec.value_or(0)};
    return record_entries(std::move(chunks), name, *options.data_type, stamp);
}

std::unique_ptr<EntrySource> open_entries(Input &input, const ViewOptions &options, Report &report)
{
    // Text in another encoding is read as UTF-8 from the start.
    if (!options.data_type && !options.slots && options.format != InputFormat::binary &&
        options.format != InputFormat::hex)
        if (const TextEncoding encoding = encoding_of(input.head(), input.head_is_whole());
            encoding != TextEncoding::utf8) {
            input.read_as(encoding);
            if (encoding == TextEncoding::windows1252)
                report.say(input.name() + ": not UTF-8; read as Windows-1252", all_shown);
        }
    // An empty export among many is named and passed over: it holds no
    // entry, which does not stop the others. Given a data type, an empty
    // file is an entry without bytes.
    if (!options.data_type && !options.slots && is_empty_input(input.head(), input.head_is_whole())) {
        report.empty_input(input.name());
        return std::make_unique<NoEntries>();
    }
    return open_source(input, options, report);
}

} // namespace exlog::view
