/*
 * Answers the plug-in's platform calls from one Script shared by the whole process, ignoring the
 * arguments that say what was asked for. A test sets the answers through script(), and they hold
 * for every later call until they are changed, so each test has to reset them. Name lookups copy
 * text into the caller's buffer, while the catalogue lookups hand back the script's own pointer.
 */
#include "scripted_platform.h"

#include <cstring>

#include <exceptionlog/platform/error_catalogues.h>
#include <exceptionlog/platform/linecard.h>
#include <exceptionlog/platform/mts.h>

namespace exlog::scripted {

namespace {

Script current;

void copy_name(const char *name, char *buf)
{
    // Copies without a bound, so the caller's buffer must have room for the name and its NUL.
    if (name != nullptr)
        std::strcpy(buf, name);
}

} // namespace

Script &script()
{
    return current;
}

} // namespace exlog::scripted

using exlog::scripted::script;

extern "C" {

int32_t mts_bind(int32_t, int32_t, void *, const char *)
{
    return script().bind_result;
}

int32_t mts_send(int32_t, mts_addr_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)
{
    return script().send_result;
}

int32_t mts_recv(int32_t, mts_msg_t *, void *)
{
    return script().recv_result;
}

int32_t mts_errno_get(int32_t)
{
    return script().error_number;
}

int32_t mts_opc_get(const mts_msg_t *)
{
    return script().answer_opcode;
}

const char *mts_opc_name_get(int32_t)
{
    return script().opcode_name;
}

void *mts_payload_get(const mts_msg_t *)
{
    // The platform's signature wants a mutable pointer; the bytes still belong to whoever set the
    // script.
    return const_cast<void *>(script().payload);
}

uint32_t mts_payload_size(const mts_msg_t *)
{
    return script().payload_size;
}

int32_t mts_drop(int32_t, mts_msg_t *)
{
    return 0;
}

int32_t mts_unbind(int32_t, int32_t)
{
    return 0;
}

int32_t lc_get_dev_name(int32_t, char *name)
{
    exlog::scripted::copy_name(script().dev_name, name);
    return 0;
}

int32_t lc_get_portphylayer_name(int32_t, char *name)
{
    exlog::scripted::copy_name(script().layer_name, name);
    return 0;
}

const char *syserr2str(uint32_t)
{
    return script().syserr_text;
}

const char *get_err_type_str(int32_t)
{
    return script().err_type_text;
}

const char *deverrcode_to_str(uint32_t)
{
    return script().deverr_text;
}

} // extern "C"
