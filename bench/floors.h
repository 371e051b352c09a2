// The floors: the printf, puts and ctime calls that print a record, with
// its values already decoded. Any implementation pays them; what the
// plug-in spends beyond them is its own cost. Each prints exactly what the
// plug-in prints for the same record.
#pragma once

#include <cstddef>
#include <vector>

#include "samples.h"

namespace exlog::bench {

void print_log_record(const DecodedLogRecord &record);
void print_report(const DecodedReport &report);
void print_stamp_header(const StampSample &stamp);
// The show command's banner and record, for every record of an answer.
void print_log(const std::vector<LogRecordSample> &records, std::size_t count);

} // namespace exlog::bench
