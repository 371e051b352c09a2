// exceptionlog_display_func on any data type, stamp and entry.
//
// Input: data type (4 bytes, big-endian), stamp sec and usec (4 bytes each,
// big-endian), a byte whose bit 0 passes a null stamp and bit 1 a null
// entry, then the entry. The stamp and the entry each sit in a heap block of
// exactly their size. The callback has no length: an entry of a type that it
// shows is the caller's to make as long as its layout, so such an entry's
// block is padded to the layout's read size; any other entry is left as
// short as it came, down to no byte at all, and must not be read.
#include <memory>

#include "big_endian.h"
#include "exception_log_record_layout.h"
#include "exception_report_layout.h"
#include "exceptionlog.h"
#include "fuzz_platform.h"
#include "fuzz_record.h"

using namespace exlog;
using fuzz::require;

namespace {

constexpr std::size_t header_size = 13;

std::size_t read_size_of(std::int32_t data_type)
{
    switch (data_type) {
    case EXCEPTIONLOG_DATA_TYPE_LOG_RECORD:
        return log_record::read_size;
    case EXCEPTIONLOG_DATA_TYPE_REPORT:
        return report::size;
    default:
        return 0;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    unsigned char header[header_size] = {};
    std::memcpy(header, data, size < header_size ? size : header_size);
    const auto data_type = static_cast<std::int32_t>(be32(header));
    const bool null_stamp = (header[12] & 1U) != 0;
    const bool null_entry = (header[12] & 2U) != 0;

    const std::unique_ptr<entry_stamp_t> stamp(new entry_stamp_t{static_cast<std::int32_t>(be32(header + 4)),
                                                                 static_cast<std::int32_t>(be32(header + 8))});
    const std::size_t entry_size = size > header_size ? size - header_size : 0;
    const std::size_t layout_size = read_size_of(data_type);
    const auto entry = fuzz::exact_block(data + (size > header_size ? header_size : size), entry_size,
                                         entry_size > layout_size ? entry_size : layout_size);

    fuzz::reset_lookups();
    const std::int32_t result =
        exceptionlog_display_func(data_type, null_stamp ? nullptr : stamp.get(), null_entry ? nullptr : entry.get());

    const bool shown = !null_stamp && !null_entry && layout_size > 0;
    require(result == (shown ? 0 : -22), "the result does not match the arguments");
    const fuzz::Lookups &seen = fuzz::lookups();
    require(seen.dev_names == (shown ? 1U : 0U), "an entry was rendered other than once");
    require(seen.err_types == (shown && data_type == EXCEPTIONLOG_DATA_TYPE_LOG_RECORD ? 1U : 0U),
            "an entry was rendered by the other renderer");
    return 0;
}
