#include "viewer/listing.h"

#include <cinttypes>
#include <cstdio>

#include "viewer/data_types.h"
#include "viewer/json_text_writer.h"
#include "hex/hex_text.h"
#include "record/log_slots.h"

namespace exlog::view {

Listing::Listing(Report &report, std::string zone, std::string plugin, bool slots)
    : report_(report), zone_(std::move(zone)), plugin_(std::move(plugin)), display_(load_display_func(plugin_))
{
    if (slots)
        show_record_ = load_log_record_func(plugin_);
}

void Listing::zone_line()
{
    if (!zone_due_)
        return;
    zone_due_ = false;
    if (zone_mark_)
        zone_mark_();
    else
        std::printf("Time zone: %s\n", zone_.c_str());
}

void Listing::mark_once(const std::function<void()> &mark)
{
    zone_mark_ = mark;
    zone_due_ = true;
}

void Listing::take(const Entry &entry)
{
    // A record read from a console capture has no bytes for the plug-in:
    // it is given as its --json object, the fields that its text carried.
    if (entry.captured) {
        captured_met_ = true;
        std::string line;
        append_captured_json(line, *entry.captured);
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        return;
    }
    if (entry.slot)
        show_slot(entry);
    else
        show_entry(entry);
}

void Listing::show_slot(const Entry &entry)
{
    if (const std::string reason = too_short(entry); !reason.empty()) {
        report_.note(where(entry), reason + "; not shown", some_not_shown);
        return;
    }
    if (show_record_ == nullptr)
        show_record_ = load_log_record_func(plugin_);
    if (is_shown_slot(entry))
        std::printf("\n*** Log# %d ***\n", static_cast<int>(entry.log_number.value_or(0)));
    else // shown on request (--all-slots)
        std::printf("\n*** Slot %" PRIu64 ", in_use %u: not shown by the show command ***\n", *entry.slot,
                    unsigned{codec::slot_in_use(entry.bytes.data())});
    show_record_(entry.bytes.data());
}

void Listing::show_entry(const Entry &entry)
{
    static const unsigned char no_bytes = 0; // the entry of an empty file still has an address
    if (!entry.unreadable.empty()) {
        report_.say(entry.source + ":" + entry.unreadable + "; not shown", some_not_shown);
        return;
    }
    if (const std::string reason = too_short(entry); !reason.empty()) {
        report_.note(entry.place, reason + "; not shown", some_not_shown);
        return;
    }
    zone_line();
    const unsigned char *data = entry.bytes.empty() ? &no_bytes : entry.bytes.data();
    const std::int32_t result = display_(entry.data_type, &entry.stamp, data);
    if (kind_of(entry.data_type) == nullptr) {
        std::fputs(entry.bytes.empty() ? "(no bytes)\n"
                                       : codec::format_hex_dump(entry.bytes.data(), entry.bytes.size()).c_str(),
                   stdout);
        report_.raise(some_not_shown);
    } else if (result != 0) {
        report_.note(entry.place, "exceptionlog_display_func returned " + std::to_string(result), some_not_shown);
    }
}

void Listing::finish(bool entries_read)
{
    // Records of a console capture are JSON lines: the line of the zone is
    // for a listing of stored entries.
    if (entries_read && !captured_met_)
        zone_line();
}

} // namespace exlog::view
