// The viewer's bundles on any input: a compressed file or an archive (or
// anything else) expanded into its sources as the viewer expands one
// input of its command line, each source's entries read through to its
// end. The sources are named within the input, give entries that hold no
// more than their record, and every message is one short line that names
// the input.
#include <string>
#include <vector>

#include "viewer/data_types.h"
#include "viewer/entry_source.h"
#include "viewer/input_sources.h"
#include "fuzz_platform.h"
#include "memory_file.h"
#include "reader_message.h"

using namespace exlog;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string &path = fuzz::memory_file_with(data, size);
    std::vector<std::string> messages;
    view::Report report([&](const std::string &message) { messages.push_back(message); });
    const view::ViewOptions options;
    view::for_each_source(path, report, [&](const view::Source &from) {
        require(from.input.name().rfind(path, 0) == 0, "a source not named within its input");
        try {
            const std::unique_ptr<view::EntrySource> source = view::open_source(from.input, options, report);
            for (view::Entry entry; source->next(entry);)
                require(entry.bytes.size() <= view::held_bytes(entry.data_type) && entry.size >= entry.bytes.size(),
                        "an entry holds more than its record");
        } catch (const view::InputError &e) {
            messages.emplace_back(e.what());
        } catch (const view::UsageError &e) {
            messages.emplace_back(e.what());
        }
    });
    for (const std::string &message : messages) {
        require(message.rfind(path, 0) == 0, "a message that does not name the input");
        require(fuzz::is_one_short_line(message), "a message that is not one short line");
    }
    return 0;
}
