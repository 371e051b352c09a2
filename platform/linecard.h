/*
 * Line-card information service. Each call writes a NUL-terminated name of
 * at most 79 characters into the caller's buffer.
 */
#ifndef PLATFORM_LINECARD_H
#define PLATFORM_LINECARD_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

int32_t lc_get_dev_name(int32_t dev_id, char *name);
int32_t lc_get_portphylayer_name(int32_t layer, char *name);

#ifdef __cplusplus
}
#endif

#endif /* PLATFORM_LINECARD_H */
