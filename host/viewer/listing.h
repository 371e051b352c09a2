// The viewer's listing: each entry as the plug-in prints it. A stored entry
// goes through exceptionlog_display_func under the listing's first line,
// which names the time zone and the catalogue; a slot of a log is printed as the show command
// prints it, under its "*** Log# N ***" banner, through
// display_one_exception_log, so that the listing of a whole log is the show
// command's own text.
#pragma once

#include <string>

#include "viewer/entry_sink.h"
#include "viewer/report.h"
#include "viewer/stored_entry_plugin.h"

namespace exlog::view {

class Listing final : public EntrySink {
public:
    // Loads the plug-in's calls: the stored-entry callback now, and the
    // record renderer now where `slots` says that slots will come, else at
    // the first slot. `zone` is what the first line says after "Time zone: ":
    // the zone and the catalogue. Throws shell::LoadError.
    Listing(Report &report, std::string zone, std::string plugin, bool slots);

    void take(const Entry &entry) override;
    // No line of the time zone: for the text of one entry (html_report.h).
    void omit_zone_line() { zone_due_ = false; }
    // The line of the time zone, where no entry has printed it: a listing
    // of stored entries has it even without entries.
    void finish(bool entries_read) override;
    void mark_once(const std::function<void()> &mark) override;
    void write_once() override { zone_line(); }

private:
    void zone_line();
    void show_slot(const Entry &entry);
    void show_entry(const Entry &entry);

    Report &report_;
    std::string zone_;
    std::string plugin_;
    DisplayFunc display_;
    LogRecordFunc show_record_ = nullptr;
    bool zone_due_ = true;
    std::function<void()> zone_mark_; // called instead of printing it
    bool captured_met_ = false; // a record of a console capture was given
};

} // namespace exlog::view
