/*
 * System-error and device-error catalogues. Each returns a NUL-terminated
 * text that belongs to the catalogue.
 */
#ifndef PLATFORM_ERROR_CATALOGUES_H
#define PLATFORM_ERROR_CATALOGUES_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

const char *syserr2str(uint32_t code);
const char *get_err_type_str(int32_t index);
const char *deverrcode_to_str(uint32_t code);

#ifdef __cplusplus
}
#endif

#endif /* PLATFORM_ERROR_CATALOGUES_H */
