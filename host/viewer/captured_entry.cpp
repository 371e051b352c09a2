#include "viewer/captured_entry.h"

#include <string_view>

#include "text/utc_text.h"
#include "viewer/json_builder.h"
#include "viewer/json_text_writer.h"

namespace exlog::view {

namespace {

// The members in their order, to a sink of entry_members.h; `record()`
// gives the record's members.
template <class Sink, class Record> void captured_members(Sink &r, const CapturedEntry &entry, Record &&record)
{
    r.open();
    r.member("source", std::string_view(entry.source));
    r.member("entry", entry.number);
    if (entry.has_device)
        r.member("device", std::string_view(entry.device));
    r.member("data_type", entry.data_type);
    if (entry.has_stamp) {
        r.open("stamp");
        if (entry.stamp_sec)
            r.member("sec", *entry.stamp_sec);
        if (entry.stamp_usec)
            r.member("usec", *entry.stamp_usec);
        if (entry.stamp_sec) {
            char utc[codec::utc_text_size];
            r.member("utc", codec::write_utc_text(*entry.stamp_sec, utc));
        }
        r.close();
    }
    if (entry.log)
        r.member("log", *entry.log);
    r.member("line", entry.line);
    if (entry.partial)
        r.member("partial", true);
    if (entry.has_catalogue)
        r.member("catalogue", std::string_view(entry.catalogue));
    record();
    r.close();
}

} // namespace

void append_captured_json(std::string &out, const CapturedEntry &entry)
{
    JsonTextWriter j(out);
    captured_members(j, entry, [&] {
        j.open("record");
        codec::for_each_given(entry.record, [&j](std::string_view name, const auto &value) { j.member(name, value); });
        j.close();
    });
}

nlohmann::ordered_json captured_json(const CapturedEntry &entry)
{
    JsonBuilder b;
    captured_members(b, entry, [&] { b.member("record", codec::captured_fields_json(entry.record)); });
    return b.take();
}

} // namespace exlog::view
