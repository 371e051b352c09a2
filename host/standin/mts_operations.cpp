// The C operations of the message transport, on the stand-in's transport.
#include "standin/message_transport.h"
#include <exceptionlog/platform/mts.h>
#include "standin/opcode_names.h"

using exlog::standin::transport;

extern "C" {

// Gives C callers plain functions over the C++ transport. Apart from the naming of opcodes, each
// function fetches the object from transport(), hands its arguments on unchanged and in the same
// order, and returns the result as it comes, so checks and error values are the transport's own.
// mts_opc_name_get goes to opcode_name instead, whose text lasts as long as the process. Nothing
// is kept here between calls.
int32_t mts_bind(int32_t kind, int32_t flags, void *descriptor, const char *name)
{
    return transport().bind(kind, flags, descriptor, name);
}

int32_t mts_send(int32_t qh, mts_addr_t dest, int32_t opcode, int32_t a4, int32_t a5, int32_t a6, int32_t a7,
                 int32_t a8)
{
    return transport().send(qh, dest, opcode, a4, a5, a6, a7, a8);
}

int32_t mts_recv(int32_t qh, mts_msg_t *msg, void *options)
{
    return transport().recv(qh, msg, options);
}

int32_t mts_errno_get(int32_t qh)
{
    return transport().errno_of(qh);
}

int32_t mts_opc_get(const mts_msg_t *msg)
{
    return transport().opcode(msg);
}

const char *mts_opc_name_get(int32_t opcode)
{
    return exlog::standin::opcode_name(opcode);
}

void *mts_payload_get(const mts_msg_t *msg)
{
    return transport().payload(msg);
}

uint32_t mts_payload_size(const mts_msg_t *msg)
{
    return transport().payload_size(msg);
}

int32_t mts_drop(int32_t qh, mts_msg_t *msg)
{
    return transport().drop(qh, msg);
}

int32_t mts_unbind(int32_t qh, int32_t flags)
{
    return transport().unbind(qh, flags);
}

} // extern "C"
