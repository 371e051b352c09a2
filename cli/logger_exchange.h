// The show command's exchange with the exception logger service: built-in
// constants, there is no configuration.
#pragma once

#include <cstdint>

#include <exceptionlog/platform/mts.h>

namespace exlog::logger_exchange {

inline constexpr char queue_name[] = "Exp logger CLI";
inline constexpr std::int32_t bind_kind = 2;
inline constexpr std::int32_t bind_flags = -1;
// Six words in the processor's byte order.
inline constexpr std::uint32_t bind_descriptor[6] = {1, 0, 0x400, 0, 0, 0xF};

// Not inline: the device's compiler puts an inline constant of 8 bytes or
// less that is passed by value into writable small data (.sdata).
constexpr mts_addr_t logger_address = {{0xFE, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0xC4}};
inline constexpr std::int32_t log_request_opcode = 7008;

// Receive options: ten words, word 0 set to 1 and word 2 to 3.
inline constexpr unsigned receive_option_words = 10;
inline constexpr std::uint32_t receive_option_0 = 1;
inline constexpr std::uint32_t receive_option_2 = 3;

inline constexpr std::int32_t transport_failure = -1;
inline constexpr std::int32_t timeout_errno = 62; // ETIME

inline constexpr std::int32_t exchange_done = 0;
inline constexpr std::int32_t exchange_failed = 1;

} // namespace exlog::logger_exchange
