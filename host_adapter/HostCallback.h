// The host callback built into every effect of this module.
#pragma once

#include "aeffectx.h"

/// Answers the effect's host requests through the process found in
/// AEffect::user: automation, begin and end of an edit gesture, and time
/// information. Called on the audio thread (time, sequencer automation) and
/// on the editor's thread; takes no lock.
VstIntPtr adapterHostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                              void* ptr, float opt);
