// A PlugBase with no DSP that counts its hooks, and an editor that records
// what the effect hands it.
#pragma once

#include <utility>
#include <vector>

#include "effect/ParameterTable.h"
#include "framework/PlugBase.h"
#include "support/FakeHost.h"

// The frame and accumulate pairs go into a separate list for each precision, so a test can tell
// which process path ran. The counters and lists only grow, so a test zeroes what earlier calls
// have left before it measures a step.
class TestPlug : public PlugBase {
 public:
  explicit TestPlug(audioMasterCallback cb = FakeHost::callback,
                    ParameterInfo* table = parameterTable)
      : PlugBase(cb, table) {}

  // The conditional yields the member itself, not a copy, so the one increment lands on the chosen
  // counter.
  void updateDSP(bool all) override { (all ? updatesAll : updatesOne)++; }
  void processBlock(float**, float**, VstInt32 frames, double accumulate) override {
    blocks.push_back({frames, accumulate});
  }
  void processBlockDouble(double**, double**, VstInt32 frames, double accumulate) override {
    doubleBlocks.push_back({frames, accumulate});
  }
  VstInt32 currentProgram() const { return curProgram; }

  int updatesAll = 0;
  int updatesOne = 0;
  std::vector<std::pair<VstInt32, double>> blocks;
  std::vector<std::pair<VstInt32, double>> doubleBlocks;
};

class RecordingEditor : public AEffEditor, public iPlugEditor {
 public:
  void setParameter(VstInt32 index, float value) override { values.push_back({index, value}); }
  void programChanged(VstInt32) override {}
  void writeEditorState(JSONItem*, bool) override {}
  void readEditorState(JSONItem*, bool) override {}
  void applyGlobalSettings() override {}
  // The distance is recorded even when handlesWheel makes the answer false.
  bool onWheel(float distance) override {
    wheel.push_back(distance);
    return handlesWheel;
  }

  std::vector<std::pair<VstInt32, float>> values;
  std::vector<float> wheel;
  bool handlesWheel = true;
};

/// The effect's table with one row replaced, for cases its rows do not cover.
struct TableWithRow {
  // Copies the shared table first, so parameterTable itself stays unchanged. The index must lie in
  // 0..kNumParams-1, as it is not checked.
  explicit TableWithRow(const ParameterInfo& row, VstInt32 at = 0) {
    for (VstInt32 i = 0; i < kNumParams; ++i) rows[i] = parameterTable[i];
    rows[at] = row;
  }
  ParameterInfo rows[kNumParams];
};
