// The shortcut of JSON entries on any line: an entry that it takes is the
// one that JsonStream and entry_from_json give for the bytes that it took,
// and those bytes are the whole first value of the line as JsonStream reads
// it, with only blanks or further values after them.
#include <string>
#include <string_view>

#include "fuzz_platform.h"
#include "json/json_stream.h"
#include "text/byte_source.h"
#include "viewer/entry_from_json.h"
#include "viewer/entry_shortcut.h"

using namespace exlog;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const std::string_view line = text.substr(0, text.find('\n'));
    view::EntryShortcut shortcut("in.json");
    view::Entry taken;
    shortcut.fill(taken);
    const std::size_t length = shortcut.take(line, 1);
    require(shortcut.taken() == (length > 0), "a shortcut that says otherwise than it did");
    if (length == 0)
        return 0;
    require(length <= line.size(), "a shortcut that took more than its line");
    for (std::size_t i = 0; i < length; ++i)
        require(static_cast<unsigned char>(line[i]) < 0x80, "a shortcut that took a byte beyond ASCII");

    // The line as JSON Lines: its first value is the bytes taken.
    codec::MemorySource source(line);
    codec::JsonStream stream(source);
    codec::JsonEntry json;
    bool read = false;
    try {
        read = stream.next(json);
    } catch (const std::exception &) {
        fuzz::fail("a shortcut that took what JsonStream cannot read");
    }
    require(read, "a shortcut that took an entry of no text");
    codec::MemorySource whole(line.substr(0, length));
    codec::JsonStream alone(whole);
    codec::JsonEntry first;
    require(alone.next(first) && !alone.next(first), "a shortcut that took other than one value");
    const view::Entry general = view::entry_from_json("in.json", json);
    require(general.unreadable.empty(), "a shortcut that took an entry that cannot be read");
    require(taken.source == general.source && taken.number == general.number && taken.place == general.place &&
                taken.device == general.device,
            "a shortcut that names the entry otherwise");
    require(taken.data_type == general.data_type && taken.stamp.sec == general.stamp.sec &&
                taken.stamp.usec == general.stamp.usec,
            "a shortcut that gives another data type or stamp");
    require(taken.bytes == general.bytes && taken.size == general.size, "a shortcut that gives other bytes");
    require(!taken.slot && !taken.log_number && !taken.captured && !general.slot && !general.log_number &&
                !general.captured,
            "a shortcut that took a slot or a capture's record");
    return 0;
}
