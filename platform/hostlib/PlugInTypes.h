/* Basic types of the host plug-in library stand-in, shared by the C routine
 * table and the C++ classes: four-character codes, results, the host
 * rectangle and the host chunk record. */
#ifndef HOSTLIB_PLUGINTYPES_H
#define HOSTLIB_PLUGINTYPES_H

#include <stddef.h>
#include <stdint.h>

#include "DigiExt.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A four-character code: the first character in the most significant byte. */
typedef uint32_t OSType;
/* A host result: 0 for success, a negative host error code otherwise. */
typedef int32_t ComponentResult;

/* A host rectangle, 16-bit coordinates, in this order. */
typedef struct Rect {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
} Rect;

/* Bytes of the chunk record in front of the payload. */
enum { kPlugInChunkHeaderSize = 56 };

/* The host chunk record. fSize is the whole record's length, payload + 56,
 * written by whoever fills the payload. Bytes 4..55 belong to the library,
 * which fills them around every chunk call; among them fRecordSize, the
 * length of the memory the library allocated for the record (the most that
 * may be written, and the most that may be read on a restore). */
typedef struct SFicPlugInChunk {
    int32_t fSize;
    int32_t fVersion;
    OSType fManufacturerID;
    OSType fProductID;
    OSType fTypeID;
    OSType fChunkID;
    int32_t fRecordSize;
    char fName[28];
    unsigned char fData[1];
} SFicPlugInChunk;

#ifdef __cplusplus
}

/// The four-character code spelled by c ("TwVb" -> 0x54775662).
constexpr OSType FourCharCode(const char (&c)[5])
{
    return (static_cast<OSType>(static_cast<unsigned char>(c[0])) << 24)
         | (static_cast<OSType>(static_cast<unsigned char>(c[1])) << 16)
         | (static_cast<OSType>(static_cast<unsigned char>(c[2])) << 8)
         | static_cast<OSType>(static_cast<unsigned char>(c[3]));
}

/// The length of the memory behind a record the library handed over (its
/// fRecordSize), 0 for a null record.
inline int32_t GetChunkRecordSize(const SFicPlugInChunk* chunk)
{
    return chunk ? chunk->fRecordSize : 0;
}

static_assert(sizeof(Rect) == 8, "host rectangle is four 16-bit values");
static_assert(offsetof(SFicPlugInChunk, fData) == kPlugInChunkHeaderSize, "payload starts at byte 56");
#endif

#endif
