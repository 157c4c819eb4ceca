// The module's process group and the effect types it offers.
#pragma once

#include "PlugInLibrary.h"

/// The single process group of the module: the maker's and the product's
/// names, and four effect types of which the two real-time ones are offered.
class CTemplateNoUIGroup : public CEffectGroupMIDI {
public:
    CTemplateNoUIGroup();
    ~CTemplateNoUIGroup() override = default;

    void Initialize() override;
    void CreateEffectTypes() override;
};

/// Allocates the group; null when the memory cannot be had.
CProcessGroup* newPlugInGroup();

/// Factories of the effect types: a new process, null when out of memory.
CProcess* createRTASProcess();
CProcess* createASProcess();
