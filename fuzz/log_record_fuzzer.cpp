// display_one_exception_log on any 170 bytes. Besides reading nothing past
// the record, the renderer asks each lookup once, with the record's keys.
#include "big_endian.h"
#include "exception_log_record_layout.h"
#include "exceptionlog.h"
#include "fuzz_platform.h"
#include "fuzz_record.h"

using namespace exlog;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto record = fuzz::exact_block(data, size, log_record::read_size);
    // The counts carry over between inputs, so without this reset the second input would fail the
    // check for exactly one.
    fuzz::reset_lookups();
    display_one_exception_log(record.get());

    const fuzz::Lookups &seen = fuzz::lookups();
    // Exactly one call per lookup also means that each last_ value below is the only key that was
    // asked.
    require(seen.dev_names == 1 && seen.layer_names == 1 && seen.err_types == 1 && seen.err_names == 1 &&
                seen.syserrs == 1,
            "a lookup was not asked exactly once");
    // The keys are read from the padded block, not from data: an empty input expects dev_id 0,
    // which the initial -1 cannot match.
    require(seen.last_dev_id == read(record.get(), log_record::dev_id), "the device name of another dev_id");
    require(seen.last_layer == read(record.get(), log_record::phy_port_layer), "the layer name of another layer");
    require(seen.last_err_type_index == log_record::error_type_index(read(record.get(), log_record::dev_err_code)),
            "the error type of another index");
    return 0;
}
