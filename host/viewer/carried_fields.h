// What a console capture carries of a record: the members that the capture
// reader gives for the record of these bytes, as the plug-in's renderers
// print it with the platform's answers of the process (its catalogue and
// line-card texts, cut where the renderers cut them) in the process's time
// zone: how --new-since compares a record with bytes with a capture's
// (entry_identity.h), and the oracle of the capture reader's round-trip
// test and fuzz target.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace exlog::view {

nlohmann::ordered_json carried_log_record(const unsigned char *bytes);
nlohmann::ordered_json carried_report(const unsigned char *bytes);

// A description as its renderer prints it and a capture keeps it: up to
// its first NUL, a log record's final line feed dropped, no blanks at the
// end of a line (a capture cannot tell them from the blanks that pad it).
std::string carried_description(std::string text, bool final_line_feed_dropped);

// Whether the zone shows the calendar time of `seconds` at another instant
// too (the zones of the tests change their offset by an hour at most): a
// capture's time then gives no seconds.
bool shown_twice(std::int32_t seconds);

} // namespace exlog::view
