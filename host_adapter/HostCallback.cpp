// The effect's host callback: automation, edit gestures and the transport's
// time information reach the process; every other request answers 0.
#include "host_adapter/HostCallback.h"

#include "framework/PlugBase.h"
#include "host_adapter/HostValues.h"
#include "host_adapter/PBControl.h"
#include "host_adapter/TemplateProcess.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace {
constexpr double kTicksPerQuarter = static_cast<double>(kTransportTicksPerQuarter);
} // namespace

// Time requests are served first because they concern no parameter; the opcodes after them act on
// the control that index selects.
VstIntPtr adapterHostCallback(AEffect* record, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                              void* ptr, float opt)
{
    if (!record || !record->user)
        return 0;
    // The void pointer is cast back to the interface type first and only then down to the class.
    // Going straight to the class would skip any pointer adjustment between the two, so user must
    // hold an ITemplateProcess pointer.
    auto* process = static_cast<CTemplateNoUIProcess*>(static_cast<ITemplateProcess*>(record->user));

    if (opcode == audioMasterGetTime)
        return reinterpret_cast<VstIntPtr>(process->fillTimeInfo(static_cast<int32_t>(value)));

    // Host controls are numbered from 1 and effect parameters from 0, so parameter 0 is control 1.
    // An index without a control is dropped here, whatever the opcode.
    if (!process->IsValidControlIndex(index + 1))
        return 0;
    switch (opcode) {
    case audioMasterBeginEdit:
        process->TouchControl(index + 1);
        return 0;
    case audioMasterEndEdit:
        process->ReleaseControl(index + 1);
        return 0;
    case audioMasterAutomate: {
        process->SetControlValue(index + 1, effectToHostValue(process->getPlugBase(), index, opt));
        return 0;
    }
    default:
        return 0;
    }
}

// Returns the process's own record, which the next call overwrites. Only the flags are cleared at
// the start: a field whose query is skipped or fails keeps its earlier value, so readers must test
// the flag before they use the field.
VstTimeInfo* CTemplateNoUIProcess::fillTimeInfo(int32_t mask)
{
    VstTimeInfo& info = timeInfo;
    info.flags = 0;
    // The rate the effect runs at: the host's, limited as InitEffect gave it.
    info.sampleRate = effect ? effect->getSampleRate() : limitedSampleRate(GetSampleRate(), 44100.f);

    // Without a transport (no MIDI connection, or asked before set-up) the
    // record says nothing beyond the rate; the effect then uses its defaults.
    const SFicTransportRecord* t = transport ? transport->record : nullptr;
    if (!t || !t->interface)
        return &info;
    // The version decides what may be asked: a version 3 transport is queried for tempo, meter and
    // play state, but not for ticks, loop or location.
    const int32_t version = t->version;

    // Each flag is set only when its query ran and answered.
    int64_t location = 0;
    // The location is fetched whatever the mask says and sets no flag. It has to come before the
    // bar query, which takes samplePos as its argument.
    if (version > 6 && TransportGetCurrentLocation(*t, &location) == 0)
        info.samplePos = static_cast<double>(location);

    if ((mask & kVstTempoValid) && version > 1) {
        // Queries write to locals that are copied only on success, so a failed one cannot leave a
        // half-written value in the record.
        double bpm = 0.0;
        if (TransportGetTempo(*t, &bpm) == 0) {
            info.tempo = bpm;
            info.flags |= kVstTempoValid;
        }
    }
    if ((mask & kVstTimeSigValid) && version > 1) {
        int32_t numerator = 0, denominator = 0;
        if (TransportGetTimeSignature(*t, &numerator, &denominator) == 0) {
            info.timeSigNumerator = numerator;
            info.timeSigDenominator = denominator;
            info.flags |= kVstTimeSigValid;
        }
    }
    // The play state ignores the mask. A stopped transport and a failed query look the same to the
    // effect, as both leave the flag clear.
    if (version > 1) {
        uint8_t playing = 0;
        if (TransportIsPlaying(*t, &playing) == 0 && playing)
            info.flags |= kVstTransportPlaying;
    }
    if ((mask & kVstPpqPosValid) && version > 3) {
        int64_t ticks = 0;
        if (TransportGetCurrentTicks(*t, &ticks) == 0) {
            info.ppqPos = static_cast<double>(ticks) / kTicksPerQuarter;
            info.flags |= kVstPpqPosValid;
        }
    }
    // Either bit requests the loop. Its bounds are filled in and marked valid even while looping
    // is off; only the active flag tells whether the loop is in use.
    if ((mask & (kVstCyclePosValid | kVstTransportCycleActive)) && version > 3) {
        uint8_t active = 0;
        int64_t start = 0, end = 0;
        if (TransportGetLoop(*t, &active, &start, &end) == 0) {
            if (active)
                info.flags |= kVstTransportCycleActive;
            info.cycleStartPos = static_cast<double>(start) / kTicksPerQuarter;
            info.cycleEndPos = static_cast<double>(end) / kTicksPerQuarter;
            info.flags |= kVstCyclePosValid;
        }
    }
    if (mask & kVstBarsValid) {
        int32_t bar = 0, beat = 0;
        int64_t ticks = 0;
        if (TransportGetBarBeatTicks(*t, static_cast<int64_t>(info.samplePos), &bar, &beat, &ticks) == 0) {
            std::fprintf(stderr, "bar: %d, beat: %d, ticks: %lld\n", bar, beat,
                         static_cast<long long>(ticks));
            info.barStartPos = std::floor(info.ppqPos - beat + 1);
            info.flags |= kVstBarsValid;
        }
    }
    return &info;
}
