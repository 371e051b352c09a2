// The viewer's sources of entries on any input: JSON (an array, one object
// or JSON Lines), hex text or binary, told apart as the viewer tells them,
// and each read through to its end. The first input byte chooses the
// options of the command line (bits 0 and 1: no --type, log, report or data
// type 5; bit 2: a --stamp; bit 3: --type slots in place of them); the rest
// is the file. The sources give entries in order, each holding no more than
// its record, messages of one short line that name the file, or a
// UsageError, and nothing else.
#include <optional>
#include <string>
#include <vector>

#include "viewer/data_types.h"
#include "viewer/entry_source.h"
#include "fuzz_platform.h"
#include "record/log_slots.h"
#include "memory_file.h"
#include "reader_message.h"

using namespace exlog;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::uint8_t choice = size > 0 ? data[0] : 0;
    view::ViewOptions options;
    constexpr std::int32_t types[] = {0, EXCEPTIONLOG_DATA_TYPE_LOG_RECORD, EXCEPTIONLOG_DATA_TYPE_REPORT, 5};
    if ((choice & 8U) != 0) {
        options.slots = true;
    } else {
        if ((choice & 3U) != 0)
            options.data_type = types[choice & 3U];
        if ((choice & 4U) != 0) {
            options.stamp_sec = 1000000000;
            options.stamp_usec = 7;
        }
    }
    const std::string &path = fuzz::memory_file_with(data + (size > 0 ? 1 : 0), size > 0 ? size - 1 : 0);
    std::vector<std::string> messages;
    view::Report report([&](const std::string &message) { messages.push_back(message); });
    try {
        view::Input input(path);
        const std::unique_ptr<view::EntrySource> source = view::open_source(input, options, report);
        std::size_t last = 0;
        for (view::Entry entry; source->next(entry);) {
            require(entry.source == path && entry.place.rfind(path, 0) == 0, "an entry not named in its file");
            require(entry.slot ? entry.number >= last : entry.number > last, "entries numbered out of order");
            last = entry.number;
            require(fuzz::is_one_short_line(entry.unreadable), "an entry's failure that is not one short line");
            require(entry.bytes.size() <= view::held_bytes(entry.data_type) && entry.size >= entry.bytes.size(),
                    "an entry holds more than its record");
            require(!entry.slot || entry.bytes.size() == codec::slot_size, "a slot that is not 330 bytes");
        }
    } catch (const view::InputError &e) {
        messages.emplace_back(e.what());
    } catch (const view::UsageError &) {
    }
    for (const std::string &message : messages) {
        require(message.rfind(path, 0) == 0, "a message that does not name the file");
        require(fuzz::is_one_short_line(message), "a message that is not one short line");
    }
    return 0;
}
