#include "entry_source.h"

#include "byte_entries.h"
#include "input_format.h"
#include "json_entries.h"

namespace exlog::view {

std::unique_ptr<EntrySource> open_source(Input &input, const ViewOptions &options, Report &report)
{
    const InputFormat format = options.format == InputFormat::automatic
                                   ? format_of(input.head(), input.head_is_whole())
                                   : options.format;
    const std::string &name = input.name();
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
    if (options.slots)
        return slot_entries(std::move(chunks), name, report);
    std::optional<entry_stamp_t> stamp;
    if (options.stamp_sec)
        stamp = entry_stamp_t{*options.stamp_sec, options.stamp_usec.value_or(0)};
    return record_entries(std::move(chunks), name, *options.data_type, stamp);
}

} // namespace exlog::view
