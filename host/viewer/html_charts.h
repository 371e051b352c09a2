// The charts of --html's page, each a section with its numbers in a table
// beside it: the timeline of each lane, the counts over time, the device
// error codes by count, and the ports by lane (a heat map). Of many lanes,
// the timeline and the heat map draw the busiest.
#pragma once

#include <cstdint>
#include <map>

#include "viewer/html_markup.h"
#include "viewer/page_tally.h"
#include "viewer/record_table.h"

namespace exlog::view::page_parts {

// `held` gives the rows of the table by their entries' numbers: a mark of
// an entry that has one opens it.
void write_timeline(Page &page, const PageTally &tally, const std::map<std::uint64_t, const HeldRow *> &held);
void write_counts_over_time(Page &page, const PageTally &tally);
void write_codes(Page &page, const PageTally &tally);
void write_ports(Page &page, const PageTally &tally);

} // namespace exlog::view::page_parts
