// Printable names of the transport's opcodes.
#pragma once

#include <cstdint>

namespace exlog::standin {

// A name for every opcode: the catalogue's in use, or else OPC_<n>. The
// text stays valid for the life of the process.
const char *opcode_name(std::int32_t opcode);

} // namespace exlog::standin
