/* A platform of one's own, in C, as the device software provides it: a
 * transport whose bind always fails, and one-line catalogues. */
#include <stdio.h>
#include <string.h>

#include <exceptionlog/platform/error_catalogues.h>
#include "exceptionlog.h"
#include <exceptionlog/platform/linecard.h>
#include <exceptionlog/platform/mts.h>

/* Fixed answers stand in for the message transport, the line-card names and the error texts, and
   main drives the plug-in against them. It displays one record, turns a port bit map into text,
   then runs the show command. The exit status is 0 only if that command returns 1. */
int32_t mts_bind(int32_t kind, int32_t flags, void *descriptor, const char *name)
{
    (void)kind, (void)flags, (void)descriptor, (void)name;
    return -1;
}
int32_t mts_send(int32_t qh, mts_addr_t dest, int32_t opcode, int32_t a4, int32_t a5, int32_t a6, int32_t a7,
                 int32_t a8)
{
    (void)qh, (void)dest, (void)opcode, (void)a4, (void)a5, (void)a6, (void)a7, (void)a8;
    return -1;
}
int32_t mts_recv(int32_t qh, mts_msg_t *msg, void *options)
{
    (void)qh, (void)msg, (void)options;
    return -1;
}
int32_t mts_errno_get(int32_t qh)
{
    (void)qh;
    return 12;
}
int32_t mts_opc_get(const mts_msg_t *msg)
{
    (void)msg;
    return 0;
}
const char *mts_opc_name_get(int32_t opcode)
{
    (void)opcode;
    return "OPC";
}
/* The null payload goes with the size of 0 from mts_payload_size. */
void *mts_payload_get(const mts_msg_t *msg)
{
    (void)msg;
    return NULL;
}
uint32_t mts_payload_size(const mts_msg_t *msg)
{
    (void)msg;
    return 0;
}
int32_t mts_drop(int32_t qh, mts_msg_t *msg)
{
    (void)qh, (void)msg;
    return 0;
}
int32_t mts_unbind(int32_t qh, int32_t flags)
{
    (void)qh, (void)flags;
    return 0;
}
int32_t lc_get_dev_name(int32_t dev_id, char *name)
{
    /* No size is passed in, so the caller's buffer must hold 80 bytes, the NUL included; id 7
       gives "device 7". */
    snprintf(name, 80, "device %d", (int)dev_id);
    return 0;
}
int32_t lc_get_portphylayer_name(int32_t layer, char *name)
{
    snprintf(name, 80, "layer %d", (int)layer);
    return 0;
}
const char *syserr2str(uint32_t code)
{
    (void)code;
    return "system error";
}
const char *get_err_type_str(int32_t index)
{
    (void)index;
    return "error type";
}
const char *deverrcode_to_str(uint32_t code)
{
    (void)code;
    return "device error";
}

int main(void)
{
    unsigned char record[330];
    char ports[144];
    /* Only one byte is set below; without this the display would read indeterminate bytes. */
    memset(record, 0, sizeof record);
    record[5] = 7; /* dev_id 7 */
    display_one_exception_log(record);
    /* 0x5 is binary 101: bits 0 and 2 set, bit 1 clear. */
    get_port_num_string_from_bit_map(0x5, ports);
    printf("ports %s\n", ports);
    /* Success is inverted: a command that returned 0 despite the failing bind would fail this
       program. */
    return exceptionlog_cli() == 1 ? 0 : 1;
}
