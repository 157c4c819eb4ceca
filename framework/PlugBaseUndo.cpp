// Edit gestures and their undo history. A gesture records the parameter's
// value when it starts; one that ends without a change leaves no record.
// Undo and redo talk to the host directly (not through beginEdit/endEdit), so
// a replay moves one record between the stacks and adds none.
#include "framework/PlugBase.h"

bool PlugBase::beginEdit(VstInt32 index) {
  if (isParameterIndex(index)) undoStack.push_back({index, parameters[index].value});
  return callHost(audioMasterBeginEdit, index) != 0;
}

bool PlugBase::endEdit(VstInt32 index) {
  if (isParameterIndex(index)) {
    // Only the newest record of this parameter is examined.
    for (auto it = undoStack.rbegin(); it != undoStack.rend(); ++it) {
      if (it->index != index) continue;
      if (it->value == parameters[index].value) undoStack.erase(std::next(it).base());
      break;
    }
  }
  updateDSP(true);
  return callHost(audioMasterEndEdit, index) != 0;
}

void PlugBase::replayGesture(VstInt32 index, float value) {
  callHost(audioMasterBeginEdit, index);
  setParameterAutomated(index, value);
  callHost(audioMasterEndEdit, index);
}

void PlugBase::undo() {
  if (undoStack.empty()) return;
  const UndoRecord record = undoStack.back();
  undoStack.pop_back();
  redoStack.push_back({record.index, parameters[record.index].value});
  replayGesture(record.index, record.value);
}

void PlugBase::redo() {
  if (redoStack.empty()) return;
  const UndoRecord record = redoStack.back();
  redoStack.pop_back();
  undoStack.push_back({record.index, parameters[record.index].value});
  replayGesture(record.index, record.value);
}

void PlugBase::clearUndoHistory() {
  undoStack.clear();
  redoStack.clear();
}
