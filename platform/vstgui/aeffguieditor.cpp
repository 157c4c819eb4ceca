// Stand-in for the VST 2.4 GUI editor base, kept with the toolkit because it
// drives the toolkit's frame. Leaves out the platform's idle pacing and host
// window resizing.
#include "aeffguieditor.h"

long AEffGUIEditor::knobMode = VSTGUI::kCircularMode;

AEffGUIEditor::AEffGUIEditor(AudioEffect* effect) : AEffEditor(effect) {
  // The effect's destructor deletes the editor registered here, so create it with new and leave
  // the deletion to the effect.
  if (this->effect) this->effect->setEditor(this);
  lLastTicks = GetTickCount();
  // OLE counts initialisations per thread, so the destructor's matching OleUninitialize has to run
  // on this same thread.
  OleInitialize(nullptr);
}

AEffGUIEditor::~AEffGUIEditor() { OleUninitialize(); }

bool AEffGUIEditor::getRect(ERect** ppRect) {
  if (!ppRect) return false;
  *ppRect = &rect;
  return true;
}

bool AEffGUIEditor::open(void* ptr) { return AEffEditor::open(ptr); }

void AEffGUIEditor::idle() {
  if (inIdleStuff) return;
  if (frame) frame->idle();
}

void AEffGUIEditor::draw(ERect* area) {
  if (!frame) return;
  VSTGUI::CRect r(0, 0, frame->getWidth(), frame->getHeight());
  if (area) r = VSTGUI::CRect(area->left, area->top, area->right, area->bottom);
  VSTGUI::CDrawContext* context = frame->createDrawContext();
  frame->drawRect(context, r);
  context->forget();
  frame->showOnWindow(r);
}

bool AEffGUIEditor::onKeyDown(VstKeyCode& keyCode) {
  // Just a positive answer counts as handled; a plain conversion to bool would also turn -1 into
  // true.
  return frame ? frame->onKeyDown(keyCode) > 0 : false;
}

bool AEffGUIEditor::onKeyUp(VstKeyCode& keyCode) {
  return frame ? frame->onKeyUp(keyCode) > 0 : false;
}

bool AEffGUIEditor::onWheel(float distance) {
  if (!frame) return false;
  VSTGUI::CPoint where;
  frame->getCurrentMouseLocation(where);
  return frame->onWheel(where, distance, frame->getCurrentMouseButtons());
}

bool AEffGUIEditor::setKnobMode(VstInt32 val) {
  knobMode = val;
  return true;
}

void AEffGUIEditor::doIdleStuff() {
  if (inIdleStuff) return;
  // While this is set, nested calls to idle() and doIdleStuff() return at once instead of entering
  // the frame's idle again.
  inIdleStuff = true;
  if (frame) frame->idle();
  inIdleStuff = false;
}

void AEffGUIEditor::beginEdit(long index) {
  // Gestures exist from AudioEffectX on; with a null effect or a plain AudioEffect the cast gives
  // null and nothing is sent.
  if (auto* fx = dynamic_cast<AudioEffectX*>(effect)) fx->beginEdit(static_cast<VstInt32>(index));
}

void AEffGUIEditor::endEdit(long index) {
  if (auto* fx = dynamic_cast<AudioEffectX*>(effect)) fx->endEdit(static_cast<VstInt32>(index));
}
