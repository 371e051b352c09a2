// A platform double that allocates nothing and records nothing: every answer
// is set beforehand and every text is a constant, so that what a measurement
// sees of a call, heap calls or time, is the plug-in's own.
#pragma once

#include <cstdint>

namespace exlog::scripted {

struct Script {
    // The message transport. mts_errno_get answers error_number every time.
    std::int32_t bind_result = 3; // the queue handle, or -1
    std::int32_t send_result = 0;
    std::int32_t recv_result = 0;
    std::int32_t error_number = 0;
    std::int32_t answer_opcode = 7008;
    const char *opcode_name = "EXCEPTION_LOG_REQ"; // may be null
    const void *payload = nullptr;
    std::uint32_t payload_size = 0;

    // The line-card service copies these names into the caller's buffer; a
    // null name leaves the buffer as it is.
    const char *dev_name = "LC4/FWD-ASIC";
    const char *layer_name = "ETH-MAC";

    // The catalogues return these texts as they are, null included.
    const char *syserr_text = "EIO: hardware access failed";
    const char *err_type_text = "PARITY";
    const char *deverr_text = "TCAM_ECC_DOUBLE_BIT";
};

// What the platform calls answer. Set it before the calls to measure.
Script &script();

} // namespace exlog::scripted
