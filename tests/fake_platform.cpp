/*
 * Stands in for the platform's C functions with one process-wide object, so the calling code runs
 * without a device. A function notes its call as text in that object, keeps a copy of the bytes
 * behind some pointers, and answers with what the test scripted there. Transport calls and name or
 * catalogue lookups go to separate lists, so a test can check the order of either. State carries
 * over between tests until reset_fake runs, which therefore has to come before any scripting.
 */
#include "fake_platform.h"

#include <cstdio>
#include <cstring>

#include <exceptionlog/platform/error_catalogues.h>
#include <exceptionlog/platform/linecard.h>

namespace exlog::test {

namespace {

FakePlatform &instance()
{
    static FakePlatform platform;
    return platform;
}

} // namespace

FakePlatform &fake()
{
    return instance();
}

void reset_fake()
{
    // Assigns over the one object instead of replacing it: references from fake() stay valid, but
    // text pointers handed out earlier must not be used after this.
    instance() = FakePlatform{};
}

} // namespace exlog::test

using exlog::test::fake;

extern "C" {

int32_t mts_bind(int32_t kind, int32_t flags, void *descriptor, const char *name)
{
    auto &f = fake();
    const auto *bytes = static_cast<const unsigned char *>(descriptor);
    // Copied before the optional overwrite, so a test sees the caller's own bytes. The descriptor
    // must have 24 readable bytes.
    f.bind_descriptor.assign(bytes, bytes + 24);
    if (f.transport_writes_buffers)
        std::memset(descriptor, 0xEE, 24);
    // A null name gets a placeholder, since building a std::string from a null pointer is
    // undefined.
    f.calls.push_back("mts_bind(" + std::to_string(kind) + ", " + std::to_string(flags) + ", " +
                      (name ? name : "(null)") + ")");
    return f.bind_result;
}

int32_t mts_send(int32_t qh, mts_addr_t dest, int32_t opcode, int32_t a4, int32_t a5, int32_t a6,
                 int32_t a7, int32_t a8)
{
    auto &f = fake();
    f.send_address.assign(dest.bytes, dest.bytes + 8);
    // Large enough for the longest line: seven numbers of up to 11 characters, 22 characters of
    // fixed text and separators, and the terminator make 100 bytes.
    char line[160];
    std::snprintf(line, sizeof line, "mts_send(%d, %d, %d, %d, %d, %d, %d)", int{qh}, int{opcode},
                  int{a4}, int{a5}, int{a6}, int{a7}, int{a8});
    f.calls.push_back(line);
    return f.send_result;
}

int32_t mts_recv(int32_t qh, mts_msg_t *msg, void *options)
{
    auto &f = fake();
    const auto *bytes = static_cast<const unsigned char *>(options);
    f.receive_options.assign(bytes, bytes + 40);
    if (f.transport_writes_buffers)
        std::memset(options, 0xEE, 40);
    // Remembered so that later calls can be logged as "msg" or "other"; an address would differ
    // from run to run.
    f.received_msg = msg;
    // Filled with a non-zero pattern even when the scripted result is a failure, so a caller that
    // reads the record directly doesn't find convenient zeros.
    std::memset(msg, 0xA5, sizeof *msg);
    f.calls.push_back("mts_recv(" + std::to_string(qh) + ")");
    return f.recv_result;
}

int32_t mts_errno_get(int32_t qh)
{
    auto &f = fake();
    // With errnos {11, 62}, successive calls return 11, 62, 62 and so on. The list needs at least
    // one entry, because size() - 1 wraps around on an empty one.
    const std::size_t i = f.errno_calls < f.errnos.size() ? f.errno_calls : f.errnos.size() - 1;
    ++f.errno_calls;
    f.calls.push_back("mts_errno_get(" + std::to_string(qh) + ")");
    return f.errnos[i];
}

int32_t mts_opc_get(const mts_msg_t *msg)
{
    auto &f = fake();
    f.calls.push_back(std::string("mts_opc_get(") + (msg == f.received_msg ? "msg" : "other") + ")");
    return f.answer_opcode;
}

const char *mts_opc_name_get(int32_t opcode)
{
    auto &f = fake();
    f.calls.push_back("mts_opc_name_get(" + std::to_string(opcode) + ")");
    if (f.opcode_name_null)
        return nullptr;
    // Stored in the fake because the caller receives a bare pointer: the text outlives this call
    // and lasts until the next lookup or reset.
    f.last_opcode_name = f.opcode_name(opcode);
    return f.last_opcode_name.c_str();
}

void *mts_payload_get(const mts_msg_t *msg)
{
    auto &f = fake();
    f.calls.push_back(std::string("mts_payload_get(") + (msg == f.received_msg ? "msg" : "other") + ")");
    // The interface returns a mutable pointer while tests supply const data, so the constness is
    // cast away here.
    return const_cast<void *>(f.payload);
}

uint32_t mts_payload_size(const mts_msg_t *msg)
{
    auto &f = fake();
    f.calls.push_back(std::string("mts_payload_size(") + (msg == f.received_msg ? "msg" : "other") + ")");
    return f.payload_size;
}

int32_t mts_drop(int32_t qh, mts_msg_t *msg)
{
    auto &f = fake();
    f.dropped_msgs.push_back(msg);
    f.calls.push_back("mts_drop(" + std::to_string(qh) + ", " + (msg == f.received_msg ? "msg" : "other") +
                      ")");
    return 0;
}

int32_t mts_unbind(int32_t qh, int32_t flags)
{
    fake().calls.push_back("mts_unbind(" + std::to_string(qh) + ", " + std::to_string(flags) + ")");
    return 0;
}

int32_t lc_get_dev_name(int32_t dev_id, char *name)
{
    auto &f = fake();
    f.lookups.push_back("lc_get_dev_name(" + std::to_string(dev_id) + ")");
    // A scripted writer gets the buffer without its size and must know the capacity itself. The
    // default writes at most 80 bytes, terminator included.
    if (f.dev_name)
        f.dev_name(dev_id, name);
    else
        std::snprintf(name, 80, "dev-%d", int{dev_id});
    return 0;
}

int32_t lc_get_portphylayer_name(int32_t layer, char *name)
{
    auto &f = fake();
    f.lookups.push_back("lc_get_portphylayer_name(" + std::to_string(layer) + ")");
    if (f.layer_name)
        f.layer_name(layer, name);
    else
        std::snprintf(name, 80, "layer-%d", int{layer});
    return 0;
}

const char *syserr2str(uint32_t code)
{
    auto &f = fake();
    f.lookups.push_back("syserr2str(" + std::to_string(code) + ")");
    // Checked after the lookup is recorded, so a null answer still shows up in the list.
    if (f.syserr_null)
        return nullptr;
    // An unset std::function tests false and would throw if called, so code 5 then gives
    // "syserr-5".
    f.last_syserr = f.syserr_text ? f.syserr_text(code) : "syserr-" + std::to_string(code);
    return f.last_syserr.c_str();
}

const char *get_err_type_str(int32_t index)
{
    auto &f = fake();
    f.lookups.push_back("get_err_type_str(" + std::to_string(index) + ")");
    if (f.err_type_null)
        return nullptr;
    f.last_err_type = f.err_type_text ? f.err_type_text(index) : "errtype-" + std::to_string(index);
    return f.last_err_type.c_str();
}

const char *deverrcode_to_str(uint32_t code)
{
    auto &f = fake();
    f.lookups.push_back("deverrcode_to_str(" + std::to_string(code) + ")");
    if (f.deverr_null)
        return nullptr;
    f.last_deverr = f.deverr_text ? f.deverr_text(code) : "deverr-" + std::to_string(code);
    return f.last_deverr.c_str();
}

} // extern "C"
