/*
 * Drives edit gestures through a plug and checks its undo and redo stacks against what the fake
 * host saw. beginEdit saves the value a parameter had, endEdit drops that record if nothing
 * changed, and undo and redo move records between the stacks while replaying each as a begin,
 * automate and end sequence. The fixture gives two parameters known values, and its helpers turn
 * stacks and host requests into exact comparisons.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "TestPlug.h"

namespace {

class Gestures : public ::testing::Test {
 protected:
  // Plain setParameter calls leave no undo record, so the stacks start empty. Clearing the host
  // last drops whatever construction and these calls sent, so traces hold only the test's own
  // requests.
  Gestures() {
    plug.setParameter(kGain, 0.2f);
    plug.setParameter(kFeedback, 0.4f);
    host.clear();
  }

  /// One user gesture on `index` that ends at `value` (none when unchanged).
  void drag(VstInt32 index, float value) {
    plug.beginEdit(index);
    // The comparison is exact, so dragging to the current value sends a bare begin and end.
    if (value != plug.getParameter(index)) plug.setParameterAutomated(index, value);
    plug.endEdit(index);
  }

  using Trace = std::vector<std::tuple<VstInt32, VstInt32, float>>;
  Trace trace() const {
    Trace out;
    // opt is kept only for automation; the other opcodes get 0, so the expected lists need not
    // care what they carried.
    for (const auto& r : host.gestureTrace())
      out.emplace_back(r.opcode, r.index, r.opcode == audioMasterAutomate ? r.opt : 0.f);
    return out;
  }

  // Compares from oldest to newest record. The size check comes first so that the second iterator
  // cannot run past its list.
  static bool same(const std::vector<UndoRecord>& stack,
                   std::initializer_list<UndoRecord> expected) {
    if (stack.size() != expected.size()) return false;
    auto e = expected.begin();
    for (const UndoRecord& r : stack) {
      if (r.index != e->index || r.value != e->value) return false;
      ++e;
    }
    return true;
  }

  // Declared before plug, so it is built first and still exists while the plug is destroyed.
  FakeHost host;
  TestPlug plug;
};

}  // namespace

TEST_F(Gestures, UndoAndRedoReplayWholeGestures) {
  drag(kGain, 0.3f);
  EXPECT_TRUE(same(plug.undoStack, {{kGain, 0.2f}}));
  EXPECT_EQ(trace(), (Trace{{audioMasterBeginEdit, kGain, 0.f},
                            {audioMasterAutomate, kGain, 0.3f},
                            {audioMasterEndEdit, kGain, 0.f}}));

  host.clear();
  // Undo takes {kGain, 0.2}, applies it, and puts the value it replaced on the redo stack as
  // {kGain, 0.3}.
  plug.undo();
  EXPECT_EQ(plug.getParameter(kGain), 0.2f);
  EXPECT_TRUE(plug.undoStack.empty());
  EXPECT_TRUE(same(plug.redoStack, {{kGain, 0.3f}}));
  EXPECT_EQ(trace(), (Trace{{audioMasterBeginEdit, kGain, 0.f},
                            {audioMasterAutomate, kGain, 0.2f},
                            {audioMasterEndEdit, kGain, 0.f}}));

  host.clear();
  plug.redo();
  EXPECT_EQ(plug.getParameter(kGain), 0.3f);
  // The replayed value must also reach the stored program, not just the live parameter.
  EXPECT_EQ(plug.programs[0].values[kGain], 0.3f);
  EXPECT_TRUE(same(plug.undoStack, {{kGain, 0.2f}}));
  EXPECT_TRUE(plug.redoStack.empty());
  EXPECT_EQ(trace().size(), 3u);
}

TEST_F(Gestures, UnchangedGesturesLeaveNoRecord) {
  drag(kGain, 0.2f);
  EXPECT_TRUE(plug.undoStack.empty());

  drag(kGain, 0.3f);
  drag(kGain, 0.3f);  // the second, unchanged gesture drops only its own record
  EXPECT_TRUE(same(plug.undoStack, {{kGain, 0.2f}}));

  // Interleaved gestures: only the newest record of the ended parameter is examined.
  plug.beginEdit(kFeedback);
  // The stack is now gain 0.2, feedback 0.4, gain 0.3. Ending feedback, still at 0.4, removes the
  // middle record although a newer one lies above it.
  plug.beginEdit(kGain);
  plug.endEdit(kFeedback);
  EXPECT_TRUE(same(plug.undoStack, {{kGain, 0.2f}, {kGain, 0.3f}}));
  // A change made without automation counts too, since endEdit looks at the value: 0.6 differs
  // from the recorded 0.3, so the record stays.
  plug.setParameter(kGain, 0.6f);
  plug.endEdit(kGain);
  EXPECT_TRUE(same(plug.undoStack, {{kGain, 0.2f}, {kGain, 0.3f}}));
}

// The update runs even though the value never changed.
TEST_F(Gestures, EndingAGestureRunsAFullUpdate) {
  plug.updatesAll = 0;
  plug.beginEdit(kQ);
  EXPECT_EQ(plug.updatesAll, 0);
  plug.endEdit(kQ);
  EXPECT_EQ(plug.updatesAll, 1);
}

TEST_F(Gestures, OtherTagsRecordNothingButReachTheHost) {
  EXPECT_TRUE(plug.beginEdit(200));
  EXPECT_TRUE(plug.undoStack.empty());
  plug.updatesAll = 0;
  // The host's refusal becomes endEdit's result, but the full update still runs.
  host.editAnswer = 0;
  EXPECT_FALSE(plug.endEdit(200));
  EXPECT_EQ(plug.updatesAll, 1);
  EXPECT_EQ(trace(), (Trace{{audioMasterBeginEdit, 200, 0.f}, {audioMasterEndEdit, 200, 0.f}}));
}

TEST_F(Gestures, EmptyStacksSendNothing) {
  plug.undo();
  plug.redo();
  EXPECT_TRUE(host.requests.empty());
  EXPECT_EQ(plug.getParameter(kGain), 0.2f);
}

TEST_F(Gestures, ANewGestureKeepsTheRedoHistory) {
  drag(kGain, 0.3f);
  drag(kFeedback, 0.9f);
  plug.undo();  // feedback back to 0.4
  drag(kGain, 0.5f);
  EXPECT_TRUE(same(plug.redoStack, {{kFeedback, 0.9f}}));
  // Redo pushes feedback's 0.4 on top of the newer gain record, so the next undo takes back
  // feedback first.
  plug.redo();
  EXPECT_EQ(plug.getParameter(kFeedback), 0.9f);
  EXPECT_TRUE(same(plug.undoStack, {{kGain, 0.2f}, {kGain, 0.3f}, {kFeedback, 0.4f}}));

  // Walking all the way back restores every earlier value.
  plug.undo();
  plug.undo();
  plug.undo();
  EXPECT_EQ(plug.getParameter(kGain), 0.2f);
  EXPECT_EQ(plug.getParameter(kFeedback), 0.4f);
  EXPECT_EQ(plug.redoStack.size(), 3u);
}

TEST_F(Gestures, ProgramsLeaveTheHistoryAloneAndClearingEmptiesIt) {
  drag(kGain, 0.3f);
  plug.undo();
  plug.setProgram(4);
  plug.recallABSlot(2);
  EXPECT_TRUE(plug.undoStack.empty());
  EXPECT_EQ(plug.redoStack.size(), 1u);
  // Gives the undo stack a record beside the one waiting for redo, so the clear has both stacks to
  // empty.
  drag(kGain, 0.7f);
  plug.clearUndoHistory();
  EXPECT_TRUE(plug.undoStack.empty());
  EXPECT_TRUE(plug.redoStack.empty());
}

// With no callback both calls answer false, yet the record is made. No fixture sets the gain here,
// so undo returns to the default 0.5.
TEST(GesturesWithoutHost, AnswerFalseAndStillRecord) {
  TestPlug plug(nullptr);
  EXPECT_FALSE(plug.beginEdit(kGain));
  plug.setParameter(kGain, 0.9f);
  EXPECT_FALSE(plug.endEdit(kGain));
  ASSERT_EQ(plug.undoStack.size(), 1u);
  plug.undo();
  EXPECT_EQ(plug.getParameter(kGain), 0.5f);
}
