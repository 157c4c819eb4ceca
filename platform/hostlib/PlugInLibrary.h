// Everything of the host library stand-in in one include.
#pragma once

#include "CDAEError.h"
#include "CEffectGroupMIDI.h"
#include "CEffectMIDIDirectDeliveryNode.h"
#include "CEffectProcessAS.h"
#include "CEffectProcessMIDI.h"
#include "CEffectProcessRTAS.h"
#include "CEffectType.h"
#include "CPlugInView.h"
#include "CPluginControl.h"
#include "CProcess.h"
#include "CProcessGroup.h"
#include "PlugInEntry.h"
#include "PlugInRoutines.h"
#include "PlugInTypes.h"
