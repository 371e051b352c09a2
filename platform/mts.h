/*
 * Message transport of the device software. The plug-in calls these; their
 * bodies come from the process that loads it.
 */
#ifndef PLATFORM_MTS_H
#define PLATFORM_MTS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A service address, passed by value. */
typedef struct mts_addr {
    unsigned char bytes[8];
} mts_addr_t;

/* The transport's record of one received message. */
typedef struct mts_msg {
    uint32_t words[7];
} mts_msg_t;

int32_t mts_bind(int32_t kind, int32_t flags, void *descriptor, const char *name);
int32_t mts_send(int32_t qh, mts_addr_t dest, int32_t opcode, int32_t a4, int32_t a5, int32_t a6,
                 int32_t a7, int32_t a8);
int32_t mts_recv(int32_t qh, mts_msg_t *msg, void *options);
int32_t mts_errno_get(int32_t qh);
int32_t mts_opc_get(const mts_msg_t *msg);
const char *mts_opc_name_get(int32_t opcode);
void *mts_payload_get(const mts_msg_t *msg);
uint32_t mts_payload_size(const mts_msg_t *msg);
int32_t mts_drop(int32_t qh, mts_msg_t *msg);
int32_t mts_unbind(int32_t qh, int32_t flags);

#ifdef __cplusplus
}
#endif

#endif /* PLATFORM_MTS_H */
