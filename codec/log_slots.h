// The logger's log as the show command walks it: 330-byte exception log
// records back to back, each shown when its in_use is 1, the others not.
// Host code only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "exception_log_record_layout.h"

namespace exlog::codec {

inline constexpr std::size_t slot_size = log_record::size;

// The most slots that a log can have: the logger answers with all of them
// in one message, whose payload size has 32 bits.
inline constexpr std::size_t max_log_slots = std::numeric_limits<std::uint32_t>::max() / slot_size;
inline constexpr std::uint64_t max_log_bytes = std::uint64_t{max_log_slots} * slot_size;

// The in_use byte of a slot: 1 in use, 0 free, anything else neither.
inline std::uint8_t slot_in_use(const unsigned char *slot)
{
    return read(slot, log_record::in_use);
}

// Why the show command does not show a slot that is not free either (its
// in_use is neither 0 nor 1): "in_use is 2; the show command shows a slot
// only when its in_use is 1, so it is not shown". Empty for the others.
std::string why_slot_not_shown(const unsigned char *slot);

} // namespace exlog::codec
