/* The host's side of the host-environment stand-in: what the simulated host
 * sets before and while it drives a module (the engine's registration offer,
 * the transport model, ports, keys) and what it reads back (registered procs,
 * tokens, direct-MIDI clients, resource-file activity). State is process-wide
 * and shared with every module loaded in the process; every call is
 * thread-safe. */
#ifndef HOSTENV_HOSTENV_H
#define HOSTENV_HOSTENV_H

#include <stdint.h>

#include "DAE.h"
#include "DigiExt.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Back to the start state: registration offered, transport version 7 at
 * 44100 Hz, 120 bpm, 4/4, stopped at 0, no loop, connections allowed; no
 * tokens, clients, ports, keys or resource files; counters 0. */
HOSTENV_API void HostEnv_Reset(void);

/* --- open and close registration ------------------------------------------ */
/* Whether the engine offers "SetPlugInOpenAndCloseProcs" (set before loading). */
HOSTENV_API void HostEnv_SetOpenCloseRegistration(int offered);
/* The procedures the module registered; answers 1 when it registered. They
 * live in the module: call them only while it is loaded. */
HOSTENV_API int HostEnv_GetRegisteredProcs(DAEPlugInProc* openProc, DAEPlugInProc* closeProc);
/* Forgets the registered procedures (after the module was unloaded). */
HOSTENV_API void HostEnv_ClearRegisteredProcs(void);

/* --- tokens ----------------------------------------------------------------- */
/* Tokens dispatched so far; HostEnv_GetToken copies token index into out
 * (at most size bytes) and answers its length, or -1 for a bad index. */
HOSTENV_API int32_t HostEnv_TokenCount(void);
HOSTENV_API int32_t HostEnv_GetToken(int32_t index, void* out, int32_t size);
/* The result _FicSDSDispatchToken answers from now on. */
HOSTENV_API void HostEnv_SetTokenResult(int32_t result);

/* --- transport -------------------------------------------------------------- */
/* The version handed out with the interface (queries are always answered). */
HOSTENV_API void HostEnv_SetTransportVersion(int32_t version);
/* When set, DAE_RegisterDirectMIDIClient refuses new connections. */
HOSTENV_API void HostEnv_SetConnectionRefused(int refused);
/* Sample rate the transport converts sample locations to ticks with. */
HOSTENV_API void HostEnv_SetTransportSampleRate(double sampleRate);
/* Tempo in bpm (> 0; others ignored); the current position is kept. */
HOSTENV_API void HostEnv_SetTempo(double beatsPerMinute);
/* Time signature (both > 0, the denominator at most 3840000 so that a beat
 * holds at least one tick; others ignored). */
HOSTENV_API void HostEnv_SetTimeSignature(int32_t numerator, int32_t denominator);
HOSTENV_API void HostEnv_SetPlaying(int playing);
/* Moves the transport to a sample location; tick 0 is sample location 0 at
 * the current tempo. */
HOSTENV_API void HostEnv_SetPosition(int64_t sampleLocation);
/* Loop in ticks; an active loop with end > start wraps the position while
 * playing. */
HOSTENV_API void HostEnv_SetLoop(int active, int64_t startTicks, int64_t endTicks);
/* Advances a playing transport by frames samples (call after each block). */
HOSTENV_API void HostEnv_AdvanceTransport(int64_t frames);
HOSTENV_API int64_t HostEnv_GetSampleLocation(void);
HOSTENV_API int64_t HostEnv_GetTickPosition(void);
/* Direct-MIDI clients registered now, and registrations ever made. */
HOSTENV_API int32_t HostEnv_DirectMIDIClientCount(void);
HOSTENV_API int32_t HostEnv_DirectMIDIRegistrations(void);

/* --- window ports ----------------------------------------------------------- */
/* A port shown in window (any host handle) with the given origin. */
HOSTENV_API GrafPtr HostEnv_CreatePort(void* window, int16_t v, int16_t h);
HOSTENV_API void HostEnv_SetPortOrigin(GrafPtr port, int16_t v, int16_t h);
HOSTENV_API void HostEnv_DestroyPort(GrafPtr port);

/* --- key map ---------------------------------------------------------------- */
/* Key k (0..127) down or up in the key map. */
HOSTENV_API void HostEnv_SetKeyDown(int key, int down);

/* --- resource files --------------------------------------------------------- */
/* Opens and closes made so far, and files open now. */
HOSTENV_API int32_t HostEnv_ResFileOpens(void);
HOSTENV_API int32_t HostEnv_ResFileCloses(void);
HOSTENV_API int32_t HostEnv_ResFilesOpenNow(void);
/* Path of the last file opened, copied into out (size bytes, NUL-terminated);
 * answers its full length. */
HOSTENV_API int32_t HostEnv_LastResFilePath(char* out, int32_t size);

#ifdef __cplusplus
}
#endif

#endif
