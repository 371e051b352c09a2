#include "standin/opcode_names.h"

#include <map>
#include <mutex>
#include <string>

#include "standin/catalogue.h"

namespace exlog::standin {

const char *opcode_name(std::int32_t opcode)
{
    if (const Catalogue *catalogue = catalogue_in_use(); catalogue != nullptr)
        if (const char *name = text_of(catalogue->opcode_names, opcode); name != nullptr)
            return name;
    // Made once per opcode and kept, so that the text outlives the call.
    static std::mutex mutex;
    static std::map<std::int32_t, std::string> made;
    std::lock_guard lock(mutex);
    auto [at, added] = made.try_emplace(opcode, "OPC_" + std::to_string(opcode));
    return at->second.c_str();
}

} // namespace exlog::standin
