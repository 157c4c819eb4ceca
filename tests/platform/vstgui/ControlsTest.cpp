// Controls: the dirty model and edit gestures, knob and slider drags,
// buttons, switches, the option menu's popup handler, the text field's
// emulation, and the file selector's handler.
#include <cstring>

#include "Support.h"

namespace vt {
namespace {

// Puts one 400 by 300 frame under each test. Mouse helpers send events to the frame rather than to
// a control, so the coordinates decide which view gets them, and controls in one test need
// separate rectangles. The frame is made after the base SetUp and released before the base
// TearDown, so it lives wholly inside the toolkit's set-up state.
class Controls : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    frame = new CFrame(CRect(0, 0, 400, 300), nullptr, &editor);
  }
  void TearDown() override {
    frame->forget();
    ToolkitTest::TearDown();
  }
  // Returns the same pointer in its concrete type, so a test can create and add a control in one
  // expression. The frame takes over the caller's reference: tests do not call forget on a view
  // added here.
  template <class T>
  T* add(T* view) {
    frame->addView(view);
    return view;
  }
  CMouseEventResult down(CCoord x, CCoord y, long buttons = kLButton) {
    CPoint p(x, y);
    return frame->onMouseDown(p, buttons);
  }
  void move(CCoord x, CCoord y, long buttons = kLButton) {
    CPoint p(x, y);
    frame->onMouseMoved(p, buttons);
  }
  void up(CCoord x, CCoord y) {
    CPoint p(x, y);
    frame->onMouseUp(p, 0);
  }

  // Logs edit gestures as text, a plus and the control's tag for a begin and a minus and the tag
  // for an end. Listener logs what valueChanged delivers.
  Editor editor;
  Listener listener;
  CFrame* frame;
};

TEST_F(Controls, DirtyMeansTheValueDiffersFromTheOneLastDrawn) {
  auto* c = add(new CControl(CRect(0, 0, 10, 10), &listener, 7));
  EXPECT_TRUE(c->isDirty());  // never drawn
  // Takes the current value as the one last drawn, so the next differing setValue makes the
  // control dirty again.
  c->setDirty(false);
  EXPECT_FALSE(c->isDirty());
  c->setValue(0.25f);
  EXPECT_TRUE(c->isDirty());
  c->setDirty(false);
  EXPECT_FALSE(c->isDirty());
  // The value is still 0.25, equal to the one last drawn, so here the dirty state is forced rather
  // than found by comparing.
  c->setDirty(true);
  EXPECT_TRUE(c->isDirty());
  frame->idle();  // drawing clears it
  EXPECT_FALSE(c->isDirty());

  c->setMin(0.2f);
  c->setMax(0.8f);
  c->setValue(1.5f);  // setValue does not clamp
  EXPECT_EQ(c->getValue(), 1.5f);
  // Clamping is this separate step: 1.5 lies above the maximum and comes back as 0.8.
  c->bounceValue();
  EXPECT_EQ(c->getValue(), 0.8f);
}

TEST_F(Controls, CheckDefaultValueIsOneGestureWithControlClickOnly) {
  auto* c = add(new CControl(CRect(0, 0, 10, 10), &listener, 7));
  c->setDefaultValue(0.3f);
  c->setValue(0.9f);
  c->setDirty(false);
  EXPECT_FALSE(c->checkDefaultValue(kLButton));
  // The button state has to match exactly. An added shift makes the click an ordinary one, with no
  // gesture and no change.
  EXPECT_FALSE(c->checkDefaultValue(kLButton | kControl | kShift));
  EXPECT_TRUE(editor.gestures.empty());
  EXPECT_TRUE(c->checkDefaultValue(kLButton | kControl));
  EXPECT_EQ(c->getValue(), 0.3f);
  EXPECT_EQ(listener.values, (std::vector<float>{0.3f}));
  EXPECT_EQ(editor.gestures, (std::vector<std::string>{"+7", "-7"}));
  EXPECT_EQ(frame->getFocusView(), c);  // beginEdit makes it the focus view
  // Already at the default: no change reported, still one gesture.
  c->setDirty(false);
  // True means the click was taken, not that the value moved. The listener stays at one value
  // while the gesture log grows from two entries to four.
  EXPECT_TRUE(c->checkDefaultValue(kLButton | kControl));
  EXPECT_EQ(listener.values.size(), 1u);
  EXPECT_EQ(editor.gestures.size(), 4u);
}

TEST_F(Controls, LinearKnobDrag) {
  auto* knob = add(new CKnob(CRect(100, 100, 140, 140), &listener, 3, nullptr, nullptr));
  knob->setValue(0.5f);
  knob->setDirty(false);
  EXPECT_EQ(down(120, 120, kRButton), kMouseEventNotHandled);
  ASSERT_EQ(down(120, 120), kMouseEventHandled);
  // Right and up both increase: 200 pixels for the whole range.
  move(140, 110);  // +20 +10 = 30 px
  // 30 of 200 pixels is 0.15, added to the 0.5 held at the press.
  EXPECT_FLOAT_EQ(knob->getValue(), 0.65f);
  move(100, 120);  // -20 px
  // Offsets count from the press point at 120, 120, so this is 0.5 minus 20/200.
  EXPECT_FLOAT_EQ(knob->getValue(), 0.4f);
  // kShift: 1.5 times finer, re-based where it was pressed (no jump).
  move(100, 120, kLButton | kShift);
  // The same point with shift added must not change the value. The fine range of 300 pixels starts
  // from here, at x 100 and value 0.4.
  EXPECT_FLOAT_EQ(knob->getValue(), 0.4f);
  move(130, 120, kLButton | kShift);  // 30 px / 300
  EXPECT_FLOAT_EQ(knob->getValue(), 0.5f);
  move(130, 120);  // released shift: re-based again
  EXPECT_FLOAT_EQ(knob->getValue(), 0.5f);
  move(400, 120);  // clamped
  // From the new base at x 130 the mouse travels 270 pixels, which would give 0.5 + 1.35, so the
  // value stops at 1.
  EXPECT_FLOAT_EQ(knob->getValue(), 1.f);
  up(400, 120);
  EXPECT_EQ(editor.gestures, (std::vector<std::string>{"+3", "-3"}));
  EXPECT_FALSE(listener.values.empty());

  // Ctrl-click sets the default and ends at once.
  editor.gestures.clear();
  knob->setDefaultValue(0.25f);
  EXPECT_EQ(down(120, 120, kLButton | kControl), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
  EXPECT_FLOAT_EQ(knob->getValue(), 0.25f);
  // Two begin and end pairs are nested, one for the press and one for setting the default. Both
  // are closed before the press returns, which is why no release has to follow.
  EXPECT_EQ(editor.gestures, (std::vector<std::string>{"+3", "+3", "-3", "-3"}));

  // The wheel steps by the wheel increment.
  knob->setWheelInc(0.05f);
  CPoint p(120, 120);
  EXPECT_TRUE(frame->onWheel(p, 2.f, 0));
  // Two wheel steps of 0.05 on top of the default 0.25.
  EXPECT_FLOAT_EQ(knob->getValue(), 0.35f);
}

TEST_F(Controls, SliderHandleAndDrag) {
  auto* handleBitmap = new CBitmap();
  // A 100-pixel-range slider whose handle is 10 wide (the bitmap's own size is
  // 0 x 0 here, so the handle is given by a stand-in bitmap below).
  struct Sized : CBitmap {
    Sized(CCoord w, CCoord h) {
      width = w;
      height = h;
    }
  };
  auto* handle = new Sized(10, 20);
  auto* s = add(new CHorizontalSlider(CRect(50, 50, 200, 70), &listener, 4, CPoint(0, 0), 100,
                                      handle, nullptr));
  // Drops the test's own reference. The slider holds another, so the handle keeps its size in the
  // checks below.
  handle->forget();
  handleBitmap->forget();
  EXPECT_TRUE(s->getStyle() & kHorizontal);
  s->setValue(0.5f);
  // The left edge is 50 + 0.5 * 100 = 100; the bitmap adds 10 in width and 20 in height.
  EXPECT_EQ(s->handleRect(), CRect(100, 50, 110, 70));
  s->setFreeClick(false);
  // With free click off, a press must hit the handle, which spans x 100 to 110. At x 60 it is
  // swallowed: no drag starts and no gesture opens.
  EXPECT_EQ(down(60, 60), kMouseDownEventHandledButDontNeedMovedOrUpEvents);  // off the handle
  EXPECT_FLOAT_EQ(s->getValue(), 0.5f);
  EXPECT_TRUE(editor.gestures.empty());
  ASSERT_EQ(down(103, 60), kMouseEventHandled);  // 3 px into the handle
  move(123, 60);
  // The 3 pixel grip is kept through the drag: the handle's left edge goes to 120, and (120 - 50)
  // / 100 is 0.7.
  EXPECT_FLOAT_EQ(s->getValue(), 0.7f);
  move(123, 60, kLButton | kShift);  // fine: 10 times slower from here
  move(133, 60, kLButton | kShift);
  // 10 pixels at a tenth of the speed count as 1 pixel of 100, which adds 0.01.
  EXPECT_FLOAT_EQ(s->getValue(), 0.71f);
  up(133, 60);
  EXPECT_EQ(editor.gestures, (std::vector<std::string>{"+4", "-4"}));

  // Free click: the handle's middle jumps to the point.
  s->setFreeClick(true);
  down(75, 60);
  // Half the handle's width is taken off the point: 75 - 5 = 70, and (70 - 50) / 100 is 0.2.
  EXPECT_FLOAT_EQ(s->getValue(), 0.2f);
  up(75, 60);

  // Vertical: the minimum is at the bottom.
  auto* v = add(new CVerticalSlider(CRect(0, 100, 20, 220), &listener, 5, CPoint(0, 0), 100,
                                    nullptr, nullptr));
  v->setValue(1.f);
  // The value runs against the y axis. At 1 the handle sits at the control's top, 100, and at 0 it
  // sits the full 100 pixel range lower, at 200.
  EXPECT_EQ(v->handleRect().top, 100);
  v->setValue(0.f);
  EXPECT_EQ(v->handleRect().top, 200);
}

TEST_F(Controls, ButtonsReportTheirValues) {
  auto* kick = add(new CKickButton(CRect(0, 0, 20, 20), &listener, 10, 20, nullptr));
  auto* movie = add(new CMovieButton(CRect(30, 0, 50, 20), &listener, 11, 20, nullptr));
  auto* onoff = add(new COnOffButton(CRect(60, 0, 80, 20), &listener, 12, nullptr));

  // Kick: 1 on press, 0 when the mouse leaves or on release.
  down(5, 5);
  move(6, 6);
  up(6, 6);
  EXPECT_EQ(listener.values, (std::vector<float>{1.f, 0.f}));
  listener.values.clear();
  down(5, 5);
  move(100, 100);
  up(100, 100);
  // Leaving the button already sent the 0, so the release outside adds no second one.
  EXPECT_EQ(listener.values, (std::vector<float>{1.f, 0.f}));
  EXPECT_EQ(kick->getValue(), 0.f);

  // Movie: the opposite of the value at the press while inside.
  listener.values.clear();
  down(35, 5);
  move(200, 5);  // outside: back to the value at the press
  move(36, 5);
  up(36, 5);
  // The press starts from 0, so inside means 1. Leaving restores 0 and coming back gives 1 again,
  // each reported once.
  EXPECT_EQ(listener.values, (std::vector<float>{1.f, 0.f, 1.f}));
  EXPECT_EQ(movie->getValue(), 1.f);
  listener.values.clear();
  // This press starts from 1, so its opposite is 0.
  down(35, 5);
  up(35, 5);
  EXPECT_EQ(movie->getValue(), 0.f);

  listener.values.clear();
  // No release comes between the two presses: this button toggles on the press itself.
  down(65, 5);
  down(65, 5);
  EXPECT_EQ(listener.values, (std::vector<float>{1.f, 0.f}));
  EXPECT_EQ(onoff->getValue(), 0.f);
  // Two presses on each of the three buttons make six pairs. The movie drag changed its value
  // three times and is still one gesture.
  EXPECT_EQ(editor.gestures, (std::vector<std::string>{"+10", "-10", "+10", "-10", "+11", "-11",
                                                       "+11", "-11", "+12", "-12", "+12", "-12"}));
}

TEST_F(Controls, SwitchesPickThePositionUnderTheMouse) {
  // The 40 pixel height is split into 4 positions of 10 pixels each, and the value is the position
  // divided by 3. For example, y 25 falls in position 2 and gives 2/3.
  auto* vs = add(new CVerticalSwitch(CRect(0, 0, 20, 40), &listener, 1, 4, 10, 4, nullptr));
  EXPECT_EQ(vs->getDefaultValue(), 0.f);
  struct Case {
    CCoord y;
    float expected;
  };
  const Case cases[] = {{0, 0.f}, {9, 0.f}, {10, 1.f / 3}, {25, 2.f / 3}, {39, 1.f}, {60, 1.f}};
  for (const Case& c : cases) {
    // The press has to land on the switch to start the drag. The case at y 60 therefore presses at
    // 39 and then moves out below, where the value stays at the last position.
    down(5, c.y < 40 ? c.y : 39);
    move(5, c.y);
    up(5, c.y);
    EXPECT_FLOAT_EQ(vs->getValue(), c.expected) << c.y;
  }
  auto* rocker = add(new CRockerSwitch(CRect(100, 0, 140, 20), &listener, 2, nullptr));
  listener.values.clear();
  down(105, 5);
  move(135, 5);
  up(135, 5);
  // The left half gives -1 and the right half 1, with the middle at x 120. Letting go always
  // returns it to 0.
  EXPECT_EQ(listener.values, (std::vector<float>{-1.f, 1.f, 0.f}));
  EXPECT_EQ(rocker->getValue(), 0.f);
}

// --- Option menus -----------------------------------------------------------------------------

TEST_F(Controls, OptionMenuEntriesAndIndices) {
  auto* menu = add(new COptionMenu(CRect(0, 0, 50, 20), &listener, 20, nullptr, nullptr, kCheckStyle));
  menu->addEntry("one");
  menu->addEntry("-");
  menu->addSeparator();
  menu->addEntry("two");
  menu->addEntry("zero", 0);
  // The entry given index 0 goes to the front, so the order is now zero, one, two separators, two.
  // A title of a single dash makes a separator just as addSeparator does.
  ASSERT_EQ(menu->getNbEntries(), 5);
  EXPECT_STREQ(menu->getEntry(0)->getTitle(), "zero");
  EXPECT_TRUE(menu->getEntry(2)->isSeparator());
  EXPECT_TRUE(menu->getEntry(3)->isSeparator());
  EXPECT_EQ(menu->getEntry(5), nullptr);

  // Filled beforehand to show that a failed getCurrent empties the buffer instead of leaving old
  // text in it.
  char title[256] = "junk";
  EXPECT_EQ(menu->getCurrentIndex(), -1);
  EXPECT_FALSE(menu->getCurrent(title));
  EXPECT_STREQ(title, "");
  menu->setValue(4);
  EXPECT_EQ(menu->getCurrentIndex(true), 4);
  EXPECT_EQ(menu->getCurrentIndex(false), 2);  // two separators before it
  EXPECT_TRUE(menu->getCurrent(title));
  EXPECT_STREQ(title, "two");
  menu->setValue(9);
  // The value itself is not limited to the entries. An index past the last of the five reads back
  // as no selection.
  EXPECT_EQ(menu->getCurrentIndex(true), -1);

  menu->checkEntryAlone(1);
  EXPECT_TRUE(menu->isCheckEntry(1));
  menu->checkEntryAlone(4);
  EXPECT_FALSE(menu->isCheckEntry(1));
  EXPECT_TRUE(menu->isCheckEntry(4));
  // No entry has index -1, so this clears the check mark and sets none.
  menu->checkEntryAlone(-1);
  EXPECT_FALSE(menu->isCheckEntry(4));

  auto* sub = new COptionMenu(CRect(), nullptr, 0);
  menu->addEntry(sub, "more");
  // One reference belongs to the test and one to the menu that holds it, so the test must still
  // release its own.
  EXPECT_EQ(sub->getNbReference(), 2);
  sub->forget();
  menu->removeAllEntry();
  EXPECT_EQ(menu->getNbEntries(), 0);
  EXPECT_EQ(menu->getCurrentIndex(), -1);
}

TEST_F(Controls, OptionMenuPopupIsSynchronousAndReportsTheChosenMenu) {
  auto* menu = add(new COptionMenu(CRect(0, 0, 50, 20), &listener, 20));
  menu->addEntry("a");
  menu->addEntry("-");
  menu->addEntry("b");
  // The sub-menu gets its own listener, so that a choice can be traced to the menu it was made in.
  Listener subListener;
  auto* sub = new COptionMenu(CRect(), &subListener, 21);
  sub->addEntry("x");
  sub->addEntry("y");
  menu->addEntry(sub, "more");
  sub->forget();

  // One answer of the popup handler and what must follow from it. The menu and index are what the
  // handler returns; a null reported menu means that no listener may hear of it.
  struct Case {
    const char* what;
    COptionMenu* menu;
    long index;
    COptionMenu* reported;  // whose listener is told, null for none
    float value;
  };
  COptionMenu other(CRect(), nullptr, 0);
  other.addEntry("z");
  // The shown menu holds a at 0, a separator at 1, b at 2 and the sub-menu at 3, so 4 is just past
  // the end. The foreign menu has a valid entry 0 but does not hang below the shown menu, so
  // choosing it counts as no choice.
  const Case cases[] = {
      {"entry", menu, 2, menu, 2.f},
      {"sub-menu entry", sub, 1, sub, 1.f},
      {"separator", menu, 1, nullptr, 0},
      {"sub-menu holder", menu, 3, nullptr, 0},
      {"out of range", menu, 4, nullptr, 0},
      {"foreign menu", &other, 0, nullptr, 0},
      {"dismissed", nullptr, -1, nullptr, 0},
  };
  for (const Case& c : cases) {
    listener.changes.clear();
    subListener.changes.clear();
    editor.gestures.clear();
    bool focusDuringPopup = false;
    // Runs inside the press below and has returned before the press does. That is why it may
    // capture the loop's locals by reference.
    setPopupHandler([&](COptionMenu& shown) {
      focusDuringPopup = frame->getFocusView() == &shown;
      return PopupChoice{c.menu, c.index};
    });
    EXPECT_EQ(down(5, 5), kMouseDownEventHandledButDontNeedMovedOrUpEvents) << c.what;
    EXPECT_TRUE(focusDuringPopup) << c.what;
    const bool toMenu = c.reported == menu, toSub = c.reported == sub;
    EXPECT_EQ(listener.changes.size(), toMenu ? 1u : 0u) << c.what;
    EXPECT_EQ(subListener.changes.size(), toSub ? 1u : 0u) << c.what;
    if (c.reported) {
      EXPECT_EQ(c.reported->getValue(), c.value) << c.what;
      EXPECT_EQ(c.reported->getCurrentIndex(true), c.index) << c.what;
    }

    if (toSub) {
      EXPECT_EQ(subListener.changes[0], sub);
    }
    EXPECT_EQ(frame->getFocusView(), nullptr) << c.what;
    // The gesture carries the shown menu's tag, 20, in each case, even when the sub-menu reports
    // or nothing is chosen.
    EXPECT_EQ(editor.gestures, (std::vector<std::string>{"+20", "-20"})) << c.what;
  }
  // Without L, R or Apple the click is not taken; the buttons are kept.
  EXPECT_EQ(down(5, 5, kMButton), kMouseEventNotHandled);
  // The button is stored before the click is turned down, so it can be read even after a refused
  // press.
  EXPECT_EQ(menu->getLastButton(), kMButton);
  // Removes the last handler, whose captured locals ended with the loop. A press without a handler
  // is still taken.
  setPopupHandler(nullptr);
  EXPECT_EQ(down(5, 5, kRButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
  EXPECT_EQ(menu->getLastButton(), kRButton);
}

TEST_F(Controls, AMenuRemovedByItsListenerSurvivesThePopup) {
  // Takes the menu out of the frame from within its own valueChanged, while the menu's mouse
  // handling is still running. The menu must stay alive until that press has returned.
  struct Remover : CControlListener {
    void valueChanged(CControl* c) override { frame->removeView(c); }
    CFrame* frame;
  } remover;
  remover.frame = frame;
  auto* menu = add(new COptionMenu(CRect(0, 0, 50, 20), &remover, 20));
  menu->addEntry("a");
  setPopupHandler([](COptionMenu& m) { return PopupChoice{&m, 0}; });
  EXPECT_EQ(down(5, 5), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
  EXPECT_EQ(frame->getNbViews(), 0);
}

// --- Text fields -------------------------------------------------------------------------------

TEST_F(Controls, TextFieldTakesKeysAndCommitsOnReturn) {
  auto* edit = add(new CTextEdit(CRect(10, 10, 60, 25), &listener, 30, "440"));
  EXPECT_EQ(down(20, 15), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
  ASSERT_TRUE(edit->isFieldOpen());
  EXPECT_EQ(edit->getFieldText(), "440");
  EXPECT_EQ(editor.gestures, (std::vector<std::string>{"+30"}));
  // Sends one key through the frame, as a character or as a virtual key, and returns the frame's
  // answer: 1 when it was taken, -1 when not.
  auto key = [&](int character, int virt = 0) {
    VstKeyCode k;
    k.character = character;
    k.virt = static_cast<unsigned char>(virt);
    return frame->onKeyDown(k);
  };
  // Three backspaces empty 440. Then 7 and 0 are typed, the 0 is deleted, and two more zeros make
  // 700.
  for (int i = 0; i < 3; ++i) key(0, VKEY_BACK);
  key('7');
  key('0');
  key(0, VKEY_BACK);
  key('0');
  key('0');
  EXPECT_EQ(edit->getFieldText(), "700");
  EXPECT_STREQ(edit->getText(), "440");  // not taken before Return
  // A click inside the open field stays with it.
  down(30, 20);
  EXPECT_TRUE(edit->isFieldOpen());
  EXPECT_EQ(key(0, VKEY_RETURN), 1);
  EXPECT_FALSE(edit->isFieldOpen());
  EXPECT_STREQ(edit->getText(), "700");
  EXPECT_EQ(listener.changes.size(), 1u);
  EXPECT_EQ(frame->getFocusView(), nullptr);
  EXPECT_EQ(editor.gestures, (std::vector<std::string>{"+30", "-30"}));
  EXPECT_EQ(key('1'), -1);  // closed: keys are not taken
}

TEST_F(Controls, TextFieldEndsWithoutChangeOnEscapeOrAClickElsewhere) {
  auto* edit = add(new CTextEdit(CRect(10, 10, 60, 25), &listener, 30, "abc"));
  // Both ways out must drop the typed text, report nothing and still close the gesture that
  // opening the field began.
  struct Case {
    const char* what;
    bool escape;  // else a click elsewhere
  };
  for (const Case& c : {Case{"escape", true}, Case{"click elsewhere", false}}) {
    editor.gestures.clear();
    down(20, 15);
    VstKeyCode k;
    k.character = 'z';
    // Leaves an uncommitted letter in the field, so there is something to throw away.
    frame->onKeyDown(k);
    if (c.escape) {
      // The key record is reused, so the letter is cleared to send escape alone.
      k.character = 0;
      k.virt = VKEY_ESCAPE;
      frame->onKeyDown(k);
    } else {
      down(300, 200);
    }
    EXPECT_FALSE(edit->isFieldOpen()) << c.what;
    EXPECT_STREQ(edit->getText(), "abc") << c.what;
    EXPECT_TRUE(listener.changes.empty()) << c.what;
    EXPECT_EQ(editor.gestures, (std::vector<std::string>{"+30", "-30"})) << c.what;
  }
  // A focus that never opened a field ends no gesture.
  editor.gestures.clear();
  // Focus alone opens no edit, so losing it must not log an end without a begin.
  frame->setFocusView(edit);
  frame->setFocusView(nullptr);
  EXPECT_TRUE(editor.gestures.empty());
}

TEST_F(Controls, TextEditHandlerTypesOrCancels) {
  auto* edit = add(new CTextEdit(CRect(10, 10, 60, 25), &listener, 30, "1"));
  std::string offered;
  // Stands in for the user while the press is running: it receives the current text, may replace
  // it, and decides whether the result is kept. The field is closed again when the press returns.
  setTextEditHandler([&](CTextEdit&, std::string& text) {
    offered = text;
    text = std::string(300, 'x');  // longer than the field holds
    return TextEditAction::commit;
  });
  down(20, 15);
  EXPECT_EQ(offered, "1");
  EXPECT_FALSE(edit->isFieldOpen());
  // The 300 characters offered are cut to 255 rather than refused.
  EXPECT_EQ(std::strlen(edit->getText()), 255u);
  EXPECT_EQ(listener.changes.size(), 1u);
  setTextEditHandler([](CTextEdit&, std::string& text) {
    text = "ignored";
    return TextEditAction::cancel;
  });
  down(20, 15);
  EXPECT_EQ(std::strlen(edit->getText()), 255u);
  EXPECT_EQ(listener.changes.size(), 1u);
  // A cancelled edit changes no text and calls no listener, yet it opens and closes its gesture
  // like a committed one.
  EXPECT_EQ(editor.gestures, (std::vector<std::string>{"+30", "-30", "+30", "-30"}));
}

// --- File selector ------------------------------------------------------------------------------

TEST_F(Controls, FileSelectorHandlerAndPathBounds) {
  VstFileType type("", "vlb", "vlb", "vlb", "vlb", "");
  VstFileSelect request;
  request.command = kVstFileSave;
  request.nbFileTypes = 1;
  request.fileTypes = &type;
  std::strcpy(request.title, "Save Bank");
  char buffer[2048] = "untouched";
  request.returnPath = buffer;

  CFileSelector selector(nullptr);
  EXPECT_EQ(selector.run(&request), 0);  // no dialog: cancelled
  std::string askedTitle;
  int askedCommand = -1;
  std::string answer = "C:\\Presets\\bank.vlb";
  // Returning false means the user cancelled. An empty answer triggers that in the last run.
  setFileSelectorHandler([&](const VstFileSelect& r, std::string& path) {
    askedTitle = r.title;
    askedCommand = r.command;
    path = answer;
    return !answer.empty();
  });
  EXPECT_NE(selector.run(&request), 0);
  EXPECT_EQ(askedTitle, "Save Bank");
  EXPECT_EQ(askedCommand, kVstFileSave);
  EXPECT_STREQ(buffer, "C:\\Presets\\bank.vlb");

  struct Case {
    int size;
    std::size_t pathLength;
    bool chosen;
  };
  // The size counts the terminating zero: 16 bytes take 15 characters, and 16 are one too many. A
  // size of 0 is treated as 1024, so 1023 characters fit and 1024 do not.
  const Case cases[] = {{0, 1023, true}, {0, 1024, false}, {16, 15, true}, {16, 16, false}};
  for (const Case& c : cases) {
    // Reset for each case, so that a path that does not fit is seen to leave the caller's buffer
    // alone. It is refused whole, not cut short.
    std::strcpy(buffer, "untouched");
    request.sizeReturnPath = c.size;
    answer = std::string(c.pathLength, 'p');
    EXPECT_EQ(selector.run(&request) != 0, c.chosen) << c.size << " " << c.pathLength;
    EXPECT_EQ(std::string(buffer), c.chosen ? answer : "untouched");
  }
  answer.clear();
  EXPECT_EQ(selector.run(&request), 0);  // the user cancelled
  // File types cut their texts to the fields.
  VstFileType longType("n", "toolongtype", "d", "u", "m", "");
  // Seven characters are kept, and the text still ends in a zero.
  EXPECT_STREQ(longType.macType, "toolong");
}

}  // namespace
}  // namespace vt
