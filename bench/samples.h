// Realistic records for the benchmarks, each with the values that its
// floor prints: the fields as decoded and the platform texts as the double
// gives them, so that the floor has nothing left to do but print.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <vector>

#include "exceptionlog.h"
#include "record/record_encoder.h"

namespace exlog::bench {

struct DecodedLogRecord {
    int dev_id;
    const char *dev_name;
    unsigned dev_err_code;
    char err_type[32];
    char err_name[128];
    int dev_inst;
    const char *sys_error;
    const char *errtype;
    const char *layer_name;
    char ports[144];
    char description[128];
    int dsap;
    int uuid;
    std::time_t time;
    long usec;
    unsigned jiffies;
};

struct DecodedReport {
    int uuid;
    int dev_id;
    const char *dev_name;
    int dev_inst;
    const char *exception_type;
    const char *error_type;
    int dev_err_code;
    unsigned syserr_code;
    const char *syserr_text;
    const char *layer_name;
    char ports[1296];
    char inband_ports[144];
    char description[136];
    std::time_t time;
    long usec;
};

struct LogRecordSample {
    codec::LogRecordBytes bytes;
    DecodedLogRecord decoded;
};

struct ReportSample {
    codec::ReportBytes bytes;
    DecodedReport decoded;
};

// A stored entry's time stamp with its calendar time decoded.
struct StampSample {
    entry_stamp_t stamp;
    std::time_t time;
};

// A few records of a real log, different in every field that changes the
// output's length: ports or none, short and long descriptions, with and
// without a final newline, other devices and times. Built on first use.
const std::vector<LogRecordSample> &log_record_samples();
const std::vector<ReportSample> &report_samples();
const std::vector<StampSample> &stamp_samples();

// An answer of `count` in-use records, the log record samples in turn.
const std::vector<unsigned char> &answer_of(std::size_t count);

} // namespace exlog::bench
