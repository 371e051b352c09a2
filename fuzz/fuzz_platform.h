// The platform as the fuzz targets see it. Line-card names and catalogue
// texts depend on the key they are asked for, so that a record's own bytes
// choose among the answers a platform may give: a plain text, one of
// conversion specifiers, one of 4 KiB, a name that fills 80 bytes without a
// NUL, nothing at all, a null text. The transport plays one scripted
// exchange and checks that the plug-in keeps to the protocol.
#pragma once

#include <cstddef>
#include <cstdint>

namespace exlog::fuzz {

// Stops the run with a message when a promise of the plug-in is broken.
[[noreturn]] void fail(const char *what);
inline void require(bool holds, const char *what)
{
    if (!holds)
        fail(what);
}

// The lookups of one rendering, as the line-card and catalogue calls saw them.
struct Lookups {
    unsigned dev_names = 0;
    unsigned layer_names = 0;
    unsigned err_types = 0;
    unsigned err_names = 0;
    unsigned syserrs = 0;
    std::int32_t last_dev_id = -1;
    std::int32_t last_layer = -1;
    std::int32_t last_err_type_index = -1;
};
Lookups &lookups();
void reset_lookups();

// One answer of the transport. A result of -1 is the failure of its call.
struct Exchange {
    std::int32_t bind_result = 5;
    std::int32_t send_result = 0;
    std::int32_t recv_result = 0;
    std::int32_t errnos[2] = {0, 0}; // successive mts_errno_get results; the last repeats
    std::int32_t opcode = 7008;
    bool null_payload = false;
    const unsigned char *payload = nullptr; // copied into a block of exactly payload_size
    std::size_t payload_size = 0;
};

// Arms the transport for one call of the show command.
void begin_exchange(const Exchange &exchange);
// After the call: checks what was acquired and released against what the
// exchange allowed, and the result against its outcome. Returns whether
// the answer was walked.
bool end_exchange(std::int32_t result);

} // namespace exlog::fuzz
