#include "opcode_names.h"

#include <map>
#include <mutex>
#include <string>

#include "exception_logger.h"

namespace exlog::standin {

namespace {

struct OpcodeName {
    std::int32_t opcode;
    const char *name;
};

constexpr OpcodeName known[] = {
    {log_request_opcode, "EXCEPTION_LOG_GET"},
    {7009, "EXCEPTION_LOG_CLEAR"},
    {log_not_ready_opcode, "EXCEPTION_LOG_NOT_READY"},
    {7011, "EXCEPTION_LOG_ENTRY_ADDED"},
};

} // namespace

const char *opcode_name(std::int32_t opcode)
{
    for (const OpcodeName &entry : known)
        if (entry.opcode == opcode)
            return entry.name;
    // Made once per opcode and kept, so that the text outlives the call.
    static std::mutex mutex;
    static std::map<std::int32_t, std::string> made;
    std::lock_guard lock(mutex);
    auto [at, added] = made.try_emplace(opcode, "OPC_" + std::to_string(opcode));
    return at->second.c_str();
}

} // namespace exlog::standin
