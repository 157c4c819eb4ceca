/* Stands in for the host's extension library as the plug-in sees it: resource
 * files, string conversion, window ports and the key map. Leaves out
 * everything the plug-in does not call. */
#ifndef HOSTENV_DIGIEXT_H
#define HOSTENV_DIGIEXT_H

#include <stdint.h>

#include "DAE.h"

#ifdef __cplusplus
extern "C" {
#endif

/* An open resource file; null means none. */
typedef struct DigiExtResFileRecord* DigiExtResFile;

/* Opens the resource file at path (the host keeps its own catalogue; the file
 * need not exist on disk) and makes it current. Null for a null or empty path. */
HOSTENV_API DigiExtResFile DigiExt_OpenResFile(const char* path);
/* Closes a file opened above; when it was current, no file is current. */
HOSTENV_API void DigiExt_CloseResFile(DigiExtResFile file);
/* The current resource file, null when none. */
HOSTENV_API DigiExtResFile DigiExt_CurResFile(void);
/* Makes an open file (or none, with null) current; a closed file is ignored. */
HOSTENV_API void DigiExt_UseResFile(DigiExtResFile file);

/* Converts a length-prefixed host string into a NUL-terminated C string of at
 * most outSize - 1 characters. */
HOSTENV_API void DigiExt_PStrToCStr(const unsigned char* hostString, char* out, int32_t outSize);

/* A host window port, made by the host. */
typedef struct DigiExtPortRecord* GrafPtr;
typedef struct DigiExtPoint {
    int16_t v;
    int16_t h;
} DigiExtPoint;

/* The port's origin, vertical first (the extension library's call 7002);
 * 0, 0 for an unknown port. */
HOSTENV_API DigiExtPoint DigiExt_GetPortOrigin(GrafPtr port);
/* The window that shows the port (the extension library's call 7); null for an
 * unknown port. */
HOSTENV_API void* DigiExt_GetPortWindow(GrafPtr port);

/* The host's 128-bit key map: key k is bit (k % 8) of byte k / 8. */
HOSTENV_API void DigiExt_GetKeys(uint8_t keyMap[16]);

#ifdef __cplusplus
}
#endif

#endif
