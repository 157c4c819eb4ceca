/* Stands in for the host's audio engine as the plug-in sees it: the optional
 * open/close registration, token dispatch, and the direct-MIDI client with its
 * transport interface. Leaves out everything the plug-in does not call. */
#ifndef HOSTENV_DAE_H
#define HOSTENV_DAE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define HOSTENV_API __attribute__((visibility("default")))

/* The module's open and close procedures, handed to the engine when it offers
 * the registration. Each answers a host result (0 = success). */
typedef int32_t (*DAEPlugInProc)(void);
typedef int32_t (*DAESetPlugInOpenAndCloseProcsFn)(DAEPlugInProc openProc, DAEPlugInProc closeProc);

/* Looks an engine export up by name, as a module would in the engine's
 * library: "SetPlugInOpenAndCloseProcs" (a DAESetPlugInOpenAndCloseProcsFn)
 * is found only while the host offers the registration. Null otherwise. */
HOSTENV_API void* DAE_GetProcAddress(const char* name);

/* Hands a host token to the engine. The token's length is the 16-bit value at
 * byte 36 (at least 38 bytes are read). Answers the result the host set
 * (0 unless changed). */
HOSTENV_API int32_t _FicSDSDispatchToken(const void* token);

/* The transport queries; each answers 0 and fills its outputs. Positions are
 * sample locations or ticks of 960000 per quarter note. */
typedef struct DAETransportInterface {
    int32_t (*GetCurrentSampleLocation)(int64_t* sampleLocation);
    int32_t (*GetTempo)(double* beatsPerMinute);
    int32_t (*GetTimeSignature)(int32_t* numerator, int32_t* denominator);
    int32_t (*IsPlaying)(uint8_t* playing);
    int32_t (*GetCurrentTickPosition)(int64_t* ticks);
    int32_t (*GetLoop)(uint8_t* active, int64_t* startTicks, int64_t* endTicks);
    /* Bar and beat are counted from 1; ticks are within the beat. */
    int32_t (*GetBarBeatTicks)(int64_t sampleLocation, int32_t* bar, int32_t* beat, int64_t* ticks);
} DAETransportInterface;

/* Registers a direct-MIDI client (any non-null identity) and hands out the
 * transport interface and its version. Answers 0, or a negative host result
 * when the host refuses the connection (outputs then null and 0). */
HOSTENV_API int32_t DAE_RegisterDirectMIDIClient(const void* client, const DAETransportInterface** transport,
                                                 int32_t* version);
/* Removes a client registered above; unknown clients are ignored. */
HOSTENV_API void DAE_UnregisterDirectMIDIClient(const void* client);

#ifdef __cplusplus
}
#endif

#endif
