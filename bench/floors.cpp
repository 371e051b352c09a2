/*
 * Writes already decoded values to standard output with plain C calls, so that this cost can be
 * timed alone. A stored entry is a stamp header followed by a record or a report; a log is a
 * numbered banner and a record in turn. Labels, spacing and line ends matter, since the renderer
 * benchmarks compare the output byte for byte before they time it.
 */
#include "floors.h"

#include <cstdio>
#include <ctime>

namespace exlog::bench {

void print_log_record(const DecodedLogRecord &r)
{
    std::printf("Device Id         : %d\n", r.dev_id);
    std::printf("Device Name       : %s\n", r.dev_name);
    std::printf("Device Error Code : %x(H)\n", r.dev_err_code);
    std::printf("Device Error Type : %s\n", r.err_type);
    std::printf("Device Error Name : %s\n", r.err_name);
    std::printf("Device Instance   : %d\n", r.dev_inst);
    std::printf("Sys Error         : %s\n", r.sys_error);
    std::printf("Errtype           : %s\n", r.errtype);
    std::printf("PhyPortLayer      : %s\n", r.layer_name);
    std::printf("Port(s) Affected  : %s\n", r.ports);
    std::printf("Error Description : %s\n", r.description);
    std::printf("DSAP              : %d\n", r.dsap);
    std::printf("UUID              : %d\n", r.uuid);
    // ctime's text ends in a newline, so the microseconds and jiffies land on an indented line of
    // their own.
    std::printf("Time              : %s ", std::ctime(&r.time));
    std::printf("                   (%ld usecs %X(H) jiffies) \n ", r.usec, r.jiffies);
}

void print_report(const DecodedReport &r)
{
    std::printf("UUID              : %d\n", r.uuid);
    std::printf("Device Id         : %d\n", r.dev_id);
    std::printf("Device Name       : %s\n", r.dev_name);
    std::printf("Device Inst       : %d\n", r.dev_inst);
    std::printf("Exception Type    : %s\n", r.exception_type);
    std::printf("Error Type        : %s\n", r.error_type);
    std::printf("Dev Error Code    : %d\n", r.dev_err_code);
    std::printf("Syserr Code       : %#x\n", r.syserr_code);
    std::printf("Syserr String     : %s\n", r.syserr_text);
    std::printf("PhyPortLayer      : %s\n", r.layer_name);
    std::printf("Port(s) Affected  : %s\n", r.ports);
    std::printf("Inband port(s)    : %s\n", r.inband_ports);
    std::printf("Error Description : %s\n", r.description);
    std::printf("Time              : %s, %ld usec\n", std::ctime(&r.time), r.usec);
}

void print_stamp_header(const StampSample &s)
{
    std::printf("\nException Log Record :  ");
    // ctime's 24 characters without its newline.
    if (s.stamp.usec != 0)
        std::printf("%.24s (%6d us) ", std::ctime(&s.time), int{s.stamp.usec});
    else
        std::printf("%.24s ", std::ctime(&s.time));
    // puts adds a second newline: one ends the header's line, the other leaves a blank line.
    std::puts("\n");
}

void print_log(const std::vector<LogRecordSample> &records, std::size_t count)
{
    // With a count above zero, records must not be empty, as the index is taken modulo its size:
    // with 8 samples, Log# 8 shows sample 0 again.
    for (std::size_t i = 0; i < count; ++i) {
        std::printf("\n*** Log# %d ***\n", static_cast<int>(i));
        print_log_record(records[i % records.size()].decoded);
    }
}

} // namespace exlog::bench
