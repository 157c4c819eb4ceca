/*
 * Drives AudioEffect and AudioEffectX without a real plug-in host. Each test builds a TinyEffect,
 * either with a null callback or with FakeHost::callback, and calls its methods directly. Results
 * are read from the AEffect record the host would see, from the values TinyEffect logs in
 * setParameter, and from the requests FakeHost records. Where a FakeHost is used it is created
 * before the effect, because the callback answers from its fields. CountingEditor counts its own
 * destruction, which shows whether the effect deleted it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "audioeffectx.h"
#include "support/FakeHost.h"

namespace {

// The smallest effect over the stand-in: stores one parameter, names it.
class TinyEffect : public AudioEffectX {
 public:
  explicit TinyEffect(audioMasterCallback cb) : AudioEffectX(cb, 1, 2) {}
  void processReplacing(float**, float**, VstInt32) override {}
  void setParameter(VstInt32 index, float value) override {
    seen.push_back({index, value});
    if (host) hostRequestsAtSet = host->requests.size();
  }
  void getParameterName(VstInt32 index, char* text) override {
    std::strcpy(text, index == 1 ? "Second" : "First");
  }
  std::vector<std::pair<VstInt32, float>> seen;
  FakeHost* host = nullptr;  // to see what the host had heard when a value arrived
  size_t hostRequestsAtSet = 0;
};

class CountingEditor : public AEffEditor {
 public:
  explicit CountingEditor(int* deleted) : deleted(deleted) {}
  ~CountingEditor() override { ++*deleted; }
  int* deleted;
};

}  // namespace

TEST(AudioEffect, FreshRecordAndDefaults) {
  TinyEffect effect(nullptr);
  AEffect* e = effect.getAeffect();
  EXPECT_EQ(effect.getSampleRate(), 44100.f);
  EXPECT_EQ(e->numPrograms, 1);
  EXPECT_EQ(e->numParams, 2);
  EXPECT_EQ(e->object, &effect);
  EXPECT_EQ(e->user, nullptr);
  EXPECT_EQ(e->flags, 0);

  effect.canProcessReplacing();
  effect.canDoubleReplacing();
  effect.programsAreChunks();
  // Each call adds its own bit and keeps the others. Passing false clears just the chunk bit,
  // 0x20, and leaves 0x1010.
  EXPECT_EQ(e->flags, effFlagsCanReplacing | effFlagsCanDoubleReplacing | effFlagsProgramChunks);
  EXPECT_EQ(e->flags, 0x10 | 0x1000 | 0x20);
  effect.programsAreChunks(false);
  EXPECT_EQ(e->flags, effFlagsCanReplacing | effFlagsCanDoubleReplacing);

  effect.setUniqueID(vstFourCC('T', 'w', 'V', 'b'));
  // The first character lands in the top byte: T is 0x54, w 0x77, V 0x56 and b 0x62.
  EXPECT_EQ(e->uniqueID, 0x54775662);
  effect.setSampleRate(48000.f);
  EXPECT_EQ(effect.getSampleRate(), 48000.f);
}

TEST(AudioEffect, WithoutHostEveryRequestAnswersNothing) {
  TinyEffect effect(nullptr);
  EXPECT_EQ(effect.getTimeInfo(0x2e00), nullptr);
  EXPECT_FALSE(effect.ioChanged());
  EXPECT_FALSE(effect.beginEdit(0));
  EXPECT_FALSE(effect.endEdit(0));
  char vendor[64] = {};
  EXPECT_FALSE(effect.getHostVendorString(vendor));
  EXPECT_STREQ(vendor, "");
  effect.setParameterAutomated(1, 0.25f);  // still reaches the effect
  ASSERT_EQ(effect.seen.size(), 1u);
}

TEST(AudioEffect, AutomationSetsTheValueBeforeTellingTheHost) {
  FakeHost host;
  TinyEffect effect(FakeHost::callback);
  // Must be set before the call below. With a null host, hostRequestsAtSet would stay 0 and the
  // order check would pass whatever the order.
  effect.host = &host;
  effect.setParameterAutomated(1, 0.75f);

  ASSERT_EQ(effect.seen.size(), 1u);
  EXPECT_EQ(effect.seen[0], std::make_pair(VstInt32(1), 0.75f));
  EXPECT_EQ(effect.hostRequestsAtSet, 0u);  // the host heard nothing yet
  ASSERT_EQ(host.requests.size(), 1u);
  EXPECT_EQ(host.requests[0].opcode, audioMasterAutomate);
  EXPECT_EQ(host.requests[0].index, 1);
  EXPECT_EQ(host.requests[0].opt, 0.75f);
}

TEST(AudioEffect, HostQueriesPassThroughTheCallback) {
  FakeHost host;
  host.vendor = "Some Host";
  host.timeInfo.tempo = 133;
  host.timeInfo.flags = kVstTempoValid;
  TinyEffect effect(FakeHost::callback);

  VstTimeInfo* t = effect.getTimeInfo(kVstTempoValid | kVstPpqPosValid);
  ASSERT_EQ(t, &host.timeInfo);
  EXPECT_EQ(t->tempo, 133);
  // The mask reaches the host unchanged: 0x400 for tempo or 0x200 for the musical position gives
  // 0x600.
  EXPECT_EQ(host.lastTimeMask, 0x600);
  host.giveTime = false;
  EXPECT_EQ(effect.getTimeInfo(0), nullptr);

  char vendor[64] = {};
  EXPECT_TRUE(effect.getHostVendorString(vendor));
  EXPECT_STREQ(vendor, "Some Host");

  EXPECT_TRUE(effect.ioChanged());
  EXPECT_EQ(host.ioChangedCount, 1);

  effect.wantEvents();
  auto midi = host.requestsOf(audioMasterWantMidi);
  ASSERT_EQ(midi.size(), 1u);
  EXPECT_EQ(midi[0].value, 1);

  // The host's answer becomes the return value, so 0 turns into false and 1 into true.
  host.editAnswer = 0;
  EXPECT_FALSE(effect.beginEdit(3));
  host.editAnswer = 1;
  EXPECT_TRUE(effect.endEdit(3));
  auto trace = host.gestureTrace();
  // The refused beginEdit is in the trace too: the request was sent, and just its answer was no.
  ASSERT_EQ(trace.size(), 2u);
  EXPECT_EQ(trace[0].opcode, audioMasterBeginEdit);
  EXPECT_EQ(trace[1].opcode, audioMasterEndEdit);
  EXPECT_EQ(trace[1].index, 3);
}

TEST(AudioEffect, DispatcherAnswersParameterNames) {
  TinyEffect effect(nullptr);
  char name[64] = "unchanged";
  // The return value is 0 even though the name was written, so the buffer is what proves the call
  // worked.
  EXPECT_EQ(effect.dispatcher(effGetParamName, 1, 0, name, 0), 0);
  EXPECT_STREQ(name, "Second");
  EXPECT_EQ(effect.dispatcher(effGetParamName, 0, 0, nullptr, 0), 0);  // no buffer, no crash
  // An unknown opcode answers 0 and leaves the buffer as it was.
  EXPECT_EQ(effect.dispatcher(12345, 0, 0, name, 0), 0);
  EXPECT_STREQ(name, "Second");
}

TEST(AudioEffect, OwnsAndDeletesItsEditor) {
  int deleted = 0;
  {
    // The inner scope destroys the effect before the count is read.
    TinyEffect effect(nullptr);
    auto* editor = new CountingEditor(&deleted);
    effect.setEditor(editor);
    EXPECT_EQ(effect.getEditor(), editor);
    EXPECT_TRUE(effect.getAeffect()->flags & effFlagsHasEditor);
    EXPECT_FALSE(editor->onWheel(1.f));
    // Starts as a non-null dummy, so the null found afterwards must have been written by getRect.
    // It is compared but not dereferenced.
    ERect* rect = reinterpret_cast<ERect*>(1);
    EXPECT_FALSE(editor->getRect(&rect));
    EXPECT_EQ(rect, nullptr);
  }
  EXPECT_EQ(deleted, 1);
}
