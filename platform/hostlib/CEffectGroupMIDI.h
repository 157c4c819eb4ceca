// Stands in for the host library's group of effects that take MIDI, the base
// a module's group derives from. Includes what such a group's code uses.
#pragma once

#include "CDAEError.h"
#include "CEffectType.h"
#include "CPlugInView.h"
#include "CProcessGroup.h"
#include "PlugInEntry.h"

class CEffectGroupMIDI : public CEffectGroup {
public:
    CEffectGroupMIDI();
    ~CEffectGroupMIDI() override;
};
