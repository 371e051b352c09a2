// A test double of the device's platform: every call is recorded with its
// arguments, results are scripted, and each test chooses the texts of the
// catalogues and the line-card service.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <exceptionlog/platform/mts.h>

namespace exlog::test {

struct FakePlatform {
    // Scripted results of the transport.
    std::int32_t bind_result = 5;
    std::int32_t send_result = 0;
    std::int32_t recv_result = 0;
    std::vector<std::int32_t> errnos{0}; // successive mts_errno_get results; the last repeats
    std::int32_t answer_opcode = 7008;
    const void *payload = nullptr;
    std::uint32_t payload_size = 0;
    std::function<std::string(std::int32_t)> opcode_name = [](std::int32_t op) {
        return "OPC_" + std::to_string(op);
    };

    // Texts of the line-card service and the catalogues. A name function
    // writes into the caller's buffer; a catalogue returns a text, or null
    // through the *_null flags.
    std::function<void(std::int32_t, char *)> dev_name;
    std::function<void(std::int32_t, char *)> layer_name;
    std::function<std::string(std::uint32_t)> syserr_text;
    std::function<std::string(std::int32_t)> err_type_text;
    std::function<std::string(std::uint32_t)> deverr_text;
    bool syserr_null = false;
    bool err_type_null = false;
    bool deverr_null = false;
    bool opcode_name_null = false;
    // When set, mts_bind and mts_recv overwrite the descriptor and the
    // receive options after recording them, as a transport may.
    bool transport_writes_buffers = false;

    // What the calls were, in order: "mts_bind(2, -1, Exp logger CLI)" and
    // so on, with the bytes behind pointers kept below.
    std::vector<std::string> calls;
    std::vector<unsigned char> bind_descriptor;  // 24 bytes, at the bind
    std::vector<unsigned char> send_address;     // 8 bytes, in memory order
    std::vector<unsigned char> receive_options;  // 40 bytes, at the receive
    const mts_msg_t *received_msg = nullptr;     // the record mts_recv filled
    std::vector<const mts_msg_t *> dropped_msgs; // the records mts_drop got
    // The line-card and catalogue calls, in order: "get_err_type_str(3)".
    std::vector<std::string> lookups;

    // The storage behind the texts last returned.
    std::string last_syserr, last_err_type, last_deverr, last_opcode_name;
    std::size_t errno_calls = 0;
};

// The platform that the plug-in's calls reach; reset() starts a test afresh
// with the defaults above.
FakePlatform &fake();
void reset_fake();

} // namespace exlog::test
