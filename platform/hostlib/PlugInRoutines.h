/* The host's C interface to a plug-in module built on the host library
 * stand-in. A host dlopens the module, calls WinPlugInOpen(73), then fetches
 * each routine with _PI_GetRoutineDescriptor(selector) and calls it through
 * the matching function type below. Every routine runs under the library's
 * global (recursive) lock, catches every exception and answers a host result:
 * 0 for success, a negative code otherwise (CDAEError.h lists them: -7011 bad
 * index, -7012 not a live process, -7015 module not open, -7304 unsupported,
 * -9006 out of memory, -7401 anything unexpected). Outputs are written only
 * on success. Control indices are 1-based; type, meter, chunk and node
 * indices are 0-based. */
#ifndef HOSTLIB_PLUGINROUTINES_H
#define HOSTLIB_PLUGINROUTINES_H

#include <stdint.h>

#include "PlugInTypes.h"

#ifdef __cplusplus
extern "C" {
#endif

#define PI_EXPORT __attribute__((visibility("default")))

/* The only interface number WinPlugInOpen accepts. */
#define kPlugInInterfaceNumber 73

/* The module's exports. WinPlugInOpen answers -1 for any interface number
 * but 73; the first accepted open creates the group, later ones count. Each
 * WinPlugInClose counts; the last deletes the group. */
PI_EXPORT int32_t WinPlugInOpen(int32_t interfaceNumber);
PI_EXPORT int32_t WinPlugInClose(void);
/* The routine for a selector (0..139), null for a selector not in use. */
PI_EXPORT void* _PI_GetRoutineDescriptor(int32_t selector);

/* A process (plug-in instance) made through kPI_CreateProcess. */
typedef struct PI_ProcessRecord* PI_Process;
/* A host port (window) for views; made by the host environment. */
typedef GrafPtr PI_Port;

typedef struct PI_GroupInfo {
    char manufacturerNames[128]; /* "long\nshort" */
    OSType manufacturerID;
    char productNames[128];
    int32_t productNumber;
    int32_t typeCount;
} PI_GroupInfo;

#define kPI_MaxTypeProperties 32
typedef struct PI_TypeInfo {
    OSType typeID;
    OSType productID;
    int32_t kind;              /* 3 real time, 2 offline */
    char names[256];           /* "long\nshort" */
    int32_t channelCodes[3];   /* input, output, third: 0 mono, 1 stereo */
    int32_t stemFormats[2];    /* input, output */
    int32_t numericSettings[5];
    int32_t linkedToGroup;     /* 1 when the type's group link is set */
    int32_t propertyCount;     /* number of codes in properties, ascending */
    int32_t properties[kPI_MaxTypeProperties];
} PI_TypeInfo;

typedef struct PI_ProcessInfo {
    OSType typeID;
    int32_t sampleRate;
    int32_t inputChannels;
    int32_t outputChannels;
    uint32_t hostReference;
    int32_t controlCount;
    int32_t masterBypassControl; /* 0 when none */
    int32_t meterCount;
    int32_t midiNodeCount;
    int32_t chunkCount;
    int32_t processFlag;
} PI_ProcessInfo;

typedef struct PI_ControlInfo {
    OSType id;
    char name[64];
    int32_t discrete;        /* 1 for an integer-step control */
    int32_t steps;
    int32_t minimum;         /* discrete: the integer range */
    int32_t maximum;
    double displayMinimum;   /* continuous: the display range */
    double displayMaximum;
    int32_t defaultValue;
    int32_t value;
    int32_t inCompleteChunk; /* 0 when left out of the complete-controls chunk */
} PI_ControlInfo;

typedef struct PI_MeterInfo {
    char name[32];
    int32_t kind; /* 1 output, 2 gain reduction */
    int32_t flag;
} PI_MeterInfo;

typedef struct PI_ChunkInfo {
    OSType id;
    char name[32];
} PI_ChunkInfo;

/* A direct-MIDI packet: bytes 0..3 the timestamp (frames into the next
 * block), bytes 8..10 the MIDI bytes. */
typedef struct PI_MIDIPacket {
    int32_t timestamp;
    int32_t length;
    uint8_t data[4];
} PI_MIDIPacket;

typedef struct PI_ViewState {
    int32_t hasView;       /* 1 when the process has a library view */
    Rect viewRect;         /* the library view's rectangle */
    int32_t viewVisible;
    int32_t subviewCount;
    Rect subviewRect;      /* the first subview's rectangle and visibility */
    int32_t subviewVisible;
    OSType subviewID;
    PI_Port port;          /* the port last given, null when detached */
} PI_ViewState;

/* What the library tells the host on the plug-in's behalf. Each may run on
 * any thread, with the library's lock held (render included): it must not
 * wait for another thread that calls into the module. */
typedef struct PI_HostCallbacks {
    void* context;
    /* The plug-in set control index to value (automation to record). */
    void (*automate)(void* context, PI_Process process, int32_t index, int32_t value);
    /* An edit gesture on control index starts (touch) or ends (release). */
    void (*touch)(void* context, PI_Process process, int32_t index);
    void (*release)(void* context, PI_Process process, int32_t index);
} PI_HostCallbacks;

enum {
    /* group and types */
    kPI_GetGroupInfo = 1,              /* (PI_GroupInfo* out): names, IDs, product number, offered type count */
    kPI_HasGestalt = 2,                /* (int32 code, int32* answer): 1 when the group supports the capability code */
    kPI_CountTypes = 3,                /* (int32* count): offered effect types */
    kPI_GetTypeInfo = 4,               /* (int32 type, PI_TypeInfo* out): settings of offered type 0..count-1 */
    /* processes */
    kPI_CreateProcess = 10,            /* (int32 type, int32 sampleRate, uint32 hostRef, PI_Process* out): factory, set-up, InitEffect */
    kPI_DeleteProcess = 11,            /* (PI_Process p): deletes the process and its views */
    kPI_GetProcessInfo = 12,           /* (PI_Process p, PI_ProcessInfo* out): rate, channels, counts, bypass control, flag */
    kPI_SetHostCallbacks = 13,         /* (PI_Process p, const PI_HostCallbacks* cb): automation and gesture sink (null: none) */
    kPI_ProcessTypeQuery = 14,         /* (PI_Process p, int32 argument, int32* answer): the per-process query of its type */
    /* controls */
    kPI_GetControlInfo = 20,           /* (PI_Process p, int32 index, PI_ControlInfo* out): control 1..count */
    kPI_GetControlValue = 21,          /* (PI_Process p, int32 index, int32* value) */
    kPI_SetControlValue = 22,          /* (PI_Process p, int32 index, int32 value): host-side change, ControlValueChanged */
    kPI_GetControlDefaultValue = 23,   /* (PI_Process p, int32 index, int32* value) */
    kPI_GetControlValueString = 24,    /* (PI_Process p, int32 index, int32 value, char* text, int32 length): text holds length+1 */
    kPI_ConvertDisplayToControl = 25,  /* (PI_Process p, int32 index, double display, int32* value) */
    kPI_ConvertControlToDisplay = 26,  /* (PI_Process p, int32 index, int32 value, double* display) */
    kPI_QueryControlProperty = 27,     /* (PI_Process p, int32 index, int32 value, int32 selector, int32* answer): plug-in's result */
    kPI_SetBypass = 28,                /* (PI_Process p, int32 on): host bypass through the master-bypass control */
    kPI_GetBypass = 29,                /* (PI_Process p, int32* on): the process's bypass state */
    kPI_ResetControlState = 30,        /* (PI_Process p): the process's control-state reset */
    kPI_SetProcessFlag = 31,           /* (PI_Process p, int32 value) */
    /* render, latency, meters */
    kPI_SetSideChain = 40,             /* (PI_Process p, int32 enabled, int32 connection): -41 = no connection */
    kPI_Render = 41,                   /* (PI_Process p, float** in, float** out, int32 frames): real time; in = {L,R,K} / {M,K} */
    kPI_GetDelaySamples = 42,          /* (PI_Process p, int32* samples): the plug-in's latency answer */
    kPI_GetMeterInfo = 43,             /* (PI_Process p, int32 meter, PI_MeterInfo* out) */
    kPI_GetMeterValues = 44,           /* (PI_Process p, int32* values, uint8* clips, int32 capacity): capacity >= meter count */
    kPI_GetClipIndicator = 45,         /* (PI_Process p, int32* clipped): the clip indicator the plug-in last set */
    /* chunks: save every chunk in list order, restore them in the same order */
    kPI_CountChunks = 50,              /* (PI_Process p, int32* count): plug-in chunks, then 'midi', then 'elck' last */
    kPI_GetChunkInfo = 51,             /* (PI_Process p, int32 chunk, PI_ChunkInfo* out) */
    kPI_GetChunkSize = 52,             /* (PI_Process p, OSType id, int32* size): whole record, header included */
    kPI_GetChunk = 53,                 /* (PI_Process p, OSType id, void* record, int32 capacity): exactly the size last measured */
    kPI_SetChunk = 54,                 /* (PI_Process p, OSType id, const void* record, int32 size): record as saved */
    /* MIDI */
    kPI_CountMIDINodes = 60,           /* (PI_Process p, int32* count): direct-MIDI nodes of the process */
    kPI_GetMIDINodeInfo = 61,          /* (PI_Process p, int32 node, char* name, int32 size, int32* active) */
    kPI_DeliverMIDI = 62,              /* (PI_Process p, int32 flag, const PI_MIDIPacket* packet, int32* answer): to each active node */
    /* views */
    kPI_CreateView = 70,               /* (PI_Process p, int32* made): the plug-in's view, kept by the library (replaces one made before) */
    kPI_GetViewRect = 71,              /* (PI_Process p, Rect* out) */
    kPI_SetViewPort = 72,              /* (PI_Process p, PI_Port port): attach (port) or detach (null) */
    kPI_DrawView = 73,                 /* (PI_Process p, const Rect* area): draws the library view */
    kPI_Idle = 74,                     /* (PI_Process p): the process's idle */
    kPI_GetViewState = 75,             /* (PI_Process p, PI_ViewState* out) */
    kPI_HighlightControl = 76,         /* (PI_Process p, int32 index, int32 on, int32 colour) */
    kPI_GetControlIndexAtPoint = 77,   /* (PI_Process p, int32 packedPoint, int32* index): x high 16 bits, y low */
    kPI_SelectorCount = 140
};

typedef ComponentResult (*PI_GetGroupInfoProc)(PI_GroupInfo*);
typedef ComponentResult (*PI_HasGestaltProc)(int32_t, int32_t*);
typedef ComponentResult (*PI_CountTypesProc)(int32_t*);
typedef ComponentResult (*PI_GetTypeInfoProc)(int32_t, PI_TypeInfo*);
typedef ComponentResult (*PI_CreateProcessProc)(int32_t, int32_t, uint32_t, PI_Process*);
typedef ComponentResult (*PI_DeleteProcessProc)(PI_Process);
typedef ComponentResult (*PI_GetProcessInfoProc)(PI_Process, PI_ProcessInfo*);
typedef ComponentResult (*PI_SetHostCallbacksProc)(PI_Process, const PI_HostCallbacks*);
typedef ComponentResult (*PI_ProcessTypeQueryProc)(PI_Process, int32_t, int32_t*);
typedef ComponentResult (*PI_GetControlInfoProc)(PI_Process, int32_t, PI_ControlInfo*);
typedef ComponentResult (*PI_GetControlValueProc)(PI_Process, int32_t, int32_t*);
typedef ComponentResult (*PI_SetControlValueProc)(PI_Process, int32_t, int32_t);
typedef ComponentResult (*PI_GetControlDefaultValueProc)(PI_Process, int32_t, int32_t*);
typedef ComponentResult (*PI_GetControlValueStringProc)(PI_Process, int32_t, int32_t, char*, int32_t);
typedef ComponentResult (*PI_ConvertDisplayToControlProc)(PI_Process, int32_t, double, int32_t*);
typedef ComponentResult (*PI_ConvertControlToDisplayProc)(PI_Process, int32_t, int32_t, double*);
typedef ComponentResult (*PI_QueryControlPropertyProc)(PI_Process, int32_t, int32_t, int32_t, int32_t*);
typedef ComponentResult (*PI_SetBypassProc)(PI_Process, int32_t);
typedef ComponentResult (*PI_GetBypassProc)(PI_Process, int32_t*);
typedef ComponentResult (*PI_ResetControlStateProc)(PI_Process);
typedef ComponentResult (*PI_SetProcessFlagProc)(PI_Process, int32_t);
typedef ComponentResult (*PI_SetSideChainProc)(PI_Process, int32_t, int32_t);
typedef ComponentResult (*PI_RenderProc)(PI_Process, float**, float**, int32_t);
typedef ComponentResult (*PI_GetDelaySamplesProc)(PI_Process, int32_t*);
typedef ComponentResult (*PI_GetMeterInfoProc)(PI_Process, int32_t, PI_MeterInfo*);
typedef ComponentResult (*PI_GetMeterValuesProc)(PI_Process, int32_t*, uint8_t*, int32_t);
typedef ComponentResult (*PI_GetClipIndicatorProc)(PI_Process, int32_t*);
typedef ComponentResult (*PI_CountChunksProc)(PI_Process, int32_t*);
typedef ComponentResult (*PI_GetChunkInfoProc)(PI_Process, int32_t, PI_ChunkInfo*);
typedef ComponentResult (*PI_GetChunkSizeProc)(PI_Process, OSType, int32_t*);
typedef ComponentResult (*PI_GetChunkProc)(PI_Process, OSType, void*, int32_t);
typedef ComponentResult (*PI_SetChunkProc)(PI_Process, OSType, const void*, int32_t);
typedef ComponentResult (*PI_CountMIDINodesProc)(PI_Process, int32_t*);
typedef ComponentResult (*PI_GetMIDINodeInfoProc)(PI_Process, int32_t, char*, int32_t, int32_t*);
typedef ComponentResult (*PI_DeliverMIDIProc)(PI_Process, int32_t, const PI_MIDIPacket*, int32_t*);
typedef ComponentResult (*PI_CreateViewProc)(PI_Process, int32_t*);
typedef ComponentResult (*PI_GetViewRectProc)(PI_Process, Rect*);
typedef ComponentResult (*PI_SetViewPortProc)(PI_Process, PI_Port);
typedef ComponentResult (*PI_DrawViewProc)(PI_Process, const Rect*);
typedef ComponentResult (*PI_IdleProc)(PI_Process);
typedef ComponentResult (*PI_GetViewStateProc)(PI_Process, PI_ViewState*);
typedef ComponentResult (*PI_HighlightControlProc)(PI_Process, int32_t, int32_t, int32_t);
typedef ComponentResult (*PI_GetControlIndexAtPointProc)(PI_Process, int32_t, int32_t*);

#ifdef __cplusplus
}
#endif

#endif
