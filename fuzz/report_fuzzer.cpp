// display_one_exception_report on any 232 bytes. Besides reading nothing
// past the report, the renderer asks each of its lookups once, with the
// report's keys, and none of the log record's.
#include "exception_report_layout.h"
#include "exceptionlog.h"
#include "fuzz_platform.h"
#include "fuzz_record.h"

using namespace exlog;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto rep = fuzz::exact_block(data, size, report::size);
    fuzz::reset_lookups();
    display_one_exception_report(rep.get());

    const fuzz::Lookups &seen = fuzz::lookups();
    require(seen.dev_names == 1 && seen.layer_names == 1 && seen.syserrs == 1, "a lookup was not asked exactly once");
    require(seen.err_types == 0 && seen.err_names == 0, "a device-error catalogue was asked for a report");
    require(seen.last_dev_id == read(rep.get(), report::dev_id), "the device name of another dev_id");
    require(seen.last_layer == read(rep.get(), report::phy_port_layer), "the layer name of another layer");
    return 0;
}
