// The viewer's reader of stored entries on any file: JSON lists of entries,
// hex text or a binary record, told apart as the viewer tells them. The
// first input byte chooses the options of the command line (bits 0 and 1:
// no --type, log, report or data type 5; bit 2: a --stamp); the rest is the
// file. The reader gives entries, an InputError or a UsageError, and
// nothing else; why an entry of a JSON file is unreadable is one short line.
#include <optional>

#include "entry_input.h"
#include "fuzz_platform.h"
#include "memory_file.h"
#include "reader_message.h"

using namespace exlog;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::uint8_t choice = size > 0 ? data[0] : 0;
    view::ViewOptions options;
    constexpr std::int32_t types[] = {0, EXCEPTIONLOG_DATA_TYPE_LOG_RECORD, EXCEPTIONLOG_DATA_TYPE_REPORT, 5};
    if ((choice & 3U) != 0)
        options.data_type = types[choice & 3U];
    if ((choice & 4U) != 0) {
        options.stamp_sec = 1000000000;
        options.stamp_usec = 7;
    }
    const std::string &path = fuzz::memory_file_with(data + (size > 0 ? 1 : 0), size > 0 ? size - 1 : 0);
    try {
        const std::vector<view::Entry> entries = view::read_entries(path, options);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            require(entries[i].number == i + 1 && entries[i].source == path, "entries numbered out of order");
            require(fuzz::is_one_short_line(entries[i].unreadable), "an entry's failure that is not one short line");
        }
    } catch (const view::InputError &e) {
        require(std::string(e.what()).rfind(path + ":", 0) == 0, "an error that does not name the file");
    } catch (const view::UsageError &) {
    }
    return 0;
}
