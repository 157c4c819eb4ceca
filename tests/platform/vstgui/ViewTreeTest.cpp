// Reference counts, rectangle and point arithmetic, the view tree (attach,
// add, remove, ownership), type names and hit testing.
#include "Support.h"

namespace vt {
namespace {

// Pins down who owns a view or a counted object, when a view becomes attached, and which view a
// point hits. Small probe types make this visible: some raise a counter from their destructor,
// another logs the moment it is attached and whether it could reach a frame. Trees are built under
// a CFrame on the stack, and views made with new are handed over to their container by addView.
// Tests of plain arithmetic need no shared state, while those that build views run in ToolkitTest.
struct Counted : CBaseObject {
  explicit Counted(int* deleted) : deleted(deleted) {}
  ~Counted() override { ++*deleted; }
  int* deleted;
};

TEST(BaseObject, CountStartsAtOneAndTheLastForgetDeletes) {
  int deleted = 0;
  auto* o = new Counted(&deleted);
  EXPECT_EQ(o->getNbReference(), 1);
  o->remember();
  o->remember();
  EXPECT_EQ(o->getNbReference(), 3);
  o->forget();
  o->forget();
  EXPECT_EQ(deleted, 0);
  // The count went 1, 2, 3 and back to 1, so this call brings it to 0 and runs the destructor.
  // From here only the counter may be read, not o.
  o->forget();
  EXPECT_EQ(deleted, 1);
}

TEST(Geometry, InsideTestsDifferAtTheRightAndBottomEdges) {
  const CRect r(10, 20, 30, 40);
  struct Case {
    CPoint p;
    bool inclusive;  // CPoint::isInside
    bool exclusive;  // CRect::pointInside
  };
  const Case cases[] = {
      {CPoint(10, 20), true, true},  {CPoint(29, 39), true, true},  {CPoint(30, 39), true, false},
      {CPoint(29, 40), true, false}, {CPoint(30, 40), true, false}, {CPoint(9, 20), false, false},
      {CPoint(10, 19), false, false}, {CPoint(31, 30), false, false},
  };
  // Left and top edges (10 and 20) belong to the rectangle in both tests. At x = 30 or y = 40
  // CPoint::isInside still says yes, while CRect::pointInside says no.
  for (const Case& c : cases) {
    EXPECT_EQ(c.p.isInside(r), c.inclusive) << c.p.h << "," << c.p.v;
    EXPECT_EQ(r.pointInside(c.p), c.exclusive) << c.p.h << "," << c.p.v;
  }
}

TEST(Geometry, RectangleArithmetic) {
  CRect r(10, 20, 30, 60);
  EXPECT_EQ(r.width(), 20);
  EXPECT_EQ(r.height(), 40);
  // Each operation works on a fresh copy, so r keeps its starting value for the lines that follow.
  EXPECT_EQ(CRect(r).offset(-10, 5), CRect(0, 25, 20, 65));
  EXPECT_EQ(CRect(r).moveTo(100, 200), CRect(100, 200, 120, 240));
  // Each side moves inwards: 10 + 2, 20 + 3, 30 - 2, 60 - 3.
  EXPECT_EQ(CRect(r).inset(2, 3), CRect(12, 23, 28, 57));
  // The intersection takes the larger left and top (10, 30) and the smaller right and bottom (15,
  // 60).
  EXPECT_EQ(CRect(r).bound(CRect(0, 30, 15, 100)), CRect(10, 30, 15, 60));
  EXPECT_TRUE(CRect(r).bound(CRect(50, 50, 60, 60)).isEmpty());
  EXPECT_EQ(CRect(r).unite(CRect(0, 0, 5, 5)), CRect(0, 0, 30, 60));
  EXPECT_EQ(CRect(r).unite(CRect()), r);  // an empty rectangle adds nothing
  EXPECT_EQ(CRect().unite(r), r);
  // The two share a single unit at the corner, 29 to 30 by 59 to 60; in the next check they merely
  // touch along x = 30, which is no overlap.
  EXPECT_TRUE(r.rectOverlap(CRect(29, 59, 31, 61)));
  EXPECT_FALSE(r.rectOverlap(CRect(30, 20, 40, 60)));
  CPoint p(3, 4);
  p.offset(1, -1);
  EXPECT_EQ(p.x, 4);
  EXPECT_EQ(p.v, 3);
}

TEST(Geometry, StandardColours) {
  struct Case {
    CColor c;
    CColor expected;
  };
  const Case cases[] = {
      {kBlackCColor, {0, 0, 0, 255}},       {kRedCColor, {255, 0, 0, 255}},
      {kBlueCColor, {0, 0, 255, 255}},      {kGreenCColor, {0, 255, 0, 255}},
      {kYellowCColor, {255, 255, 0, 255}},  {kCyanCColor, {0, 255, 255, 255}},
      {kMagentaCColor, {255, 0, 255, 255}}, {kWhiteCColor, {255, 255, 255, 255}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.c, c.expected);
}

// A view that records its attach calls and may add a sibling while attaching.
struct Attaching : CView {
  Attaching(std::vector<std::string>* log, std::string name, bool addsSibling = false)
      : CView(CRect(0, 0, 10, 10)), log(log), name(std::move(name)), addsSibling(addsSibling) {}
  bool attached(CView* parent) override {
    // The base class runs first, so that getFrame() already answers when the name is logged. It
    // returns true only for the attach that took effect.
    const bool first = CView::attached(parent);
    log->push_back(name + (getFrame() ? "@frame" : "@none"));
    // Needs a parent that is a CViewContainer. The sibling is created without addsSibling, so the
    // chain ends after one extra view.
    if (first && addsSibling)
      static_cast<CViewContainer*>(parent)->addView(new Attaching(log, name + "+"));
    return first;
  }
  std::vector<std::string>* log;
  std::string name;
  bool addsSibling;
};

TEST_F(ToolkitTest, AddViewAttachesAtOnceWhenTheContainerIsAttached) {
  std::vector<std::string> log;
  CFrame frame(CRect(0, 0, 100, 100), nullptr, nullptr);
  auto* page = new CViewContainer(CRect(0, 0, 50, 50), &frame);
  frame.addView(page);
  page->addView(new Attaching(&log, "a"));
  EXPECT_EQ(log, (std::vector<std::string>{"a@frame"}));

  // A container filled before it is added attaches its children with it.
  auto* detached = new CViewContainer(CRect(0, 0, 50, 50), nullptr);
  detached->addView(new Attaching(&log, "b"));
  // The size is still 1 because b's container has no parent yet, so b has not been attached.
  EXPECT_EQ(log.size(), 1u);
  frame.addView(detached);
  EXPECT_EQ(log.back(), "b@frame");

  // A child that adds a sibling from its attach: the sibling attaches once.
  log.clear();
  page->addView(new Attaching(&log, "c", true));
  // The order follows from Attaching::attached, which logs its own name before it adds the
  // sibling.
  EXPECT_EQ(log, (std::vector<std::string>{"c@frame", "c+@frame"}));
  // The children are a, c and c+ at indexes 0 to 2, so 3 and -1 both fall outside and give null.
  EXPECT_EQ(page->getNbViews(), 3);
  EXPECT_EQ(page->getView(2)->getParentView(), page);
  EXPECT_EQ(page->getView(2)->getFrame(), &frame);
  EXPECT_EQ(page->getView(3), nullptr);
  EXPECT_EQ(page->getView(-1), nullptr);

  // attached alone (a view outside every child list) gives a working getFrame.
  CView loose(CRect(0, 0, 1, 1));
  EXPECT_TRUE(loose.attached(page));
  // A second attach changes nothing and reports false.
  EXPECT_FALSE(loose.attached(page));
  EXPECT_EQ(loose.getFrame(), &frame);
  // The page does not list this view as a child, so the test detaches it by hand before it goes
  // out of scope.
  loose.removed(page);
}

struct Tracked : CView {
  Tracked(int* deleted, const CRect& r = CRect(0, 0, 10, 10)) : CView(r), deleted(deleted) {}
  ~Tracked() override { ++*deleted; }
  int* deleted;
};

TEST_F(ToolkitTest, ContainersOwnTheirChildrenAndViewsTheirBackground) {
  int deleted = 0;
  auto* bitmap = new CBitmap();
  {
    CFrame frame(CRect(0, 0, 100, 100), nullptr, nullptr);
    auto* a = new Tracked(&deleted);
    auto* b = new Tracked(&deleted);
    auto* kept = new Tracked(&deleted);
    frame.addView(a);
    frame.addView(b);
    frame.addView(kept);
    a->setBackground(bitmap);
    // One reference comes from new and one from the view that uses the bitmap.
    EXPECT_EQ(bitmap->getNbReference(), 2);
    // Raises the count to 2, one for the container and one for the test. Removing without
    // forgetting leaves both in place, which is why two forgets follow below.
    kept->remember();
    frame.removeView(b);  // forgets
    EXPECT_EQ(deleted, 1);
    frame.removeView(kept, false);
    EXPECT_EQ(deleted, 1);
    EXPECT_FALSE(frame.isChild(kept));
    EXPECT_FALSE(kept->isAttached());
    kept->forget();
    kept->forget();
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(frame.getView(0), a);
  }
  // Leaving the block destroyed the frame, which deleted a, its last remaining child.
  EXPECT_EQ(deleted, 3);
  EXPECT_EQ(bitmap->getNbReference(), 1);  // the destroyed view forgot it
  bitmap->forget();
}

TEST_F(ToolkitTest, TypeNamesAnswerTheWholeChain) {
  Listener l;
  CRect r(0, 0, 10, 10);
  CTextEdit edit(r, &l, 1);
  COptionMenu menu(r, &l, 1);
  CKickButton kick(r, &l, 1, 10, nullptr);
  CViewContainer container(r, nullptr);
  CFrame frame(r, nullptr, nullptr);
  struct Case {
    // A reference, so the table refers to the views above instead of copying them; they must
    // outlive it.
    const CView& view;
    const char* name;
    bool expected;
  };
  const Case cases[] = {
      {edit, "CTextEdit", true},       {edit, "CParamDisplay", true},   {edit, "CControl", true},
      {edit, "CView", true},           {edit, "COptionMenu", false},    {menu, "COptionMenu", true},
      {menu, "CParamDisplay", true},   {kick, "CKickButton", true},     {kick, "CMovieButton", false},
      {container, "CViewContainer", true}, {container, "CControl", false}, {frame, "CFrame", true},
      {frame, "CViewContainer", true}, {frame, "CView", true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.view.isTypeOf(c.name), c.expected) << c.name;
}

TEST_F(ToolkitTest, HitTestingAndGetViewAt) {
  std::vector<Event> log;
  CFrame frame(CRect(0, 0, 200, 200), nullptr, nullptr);
  auto* page = new CViewContainer(CRect(50, 50, 150, 150), &frame);
  frame.addView(page);
  auto* low = new RecordingView(CRect(0, 0, 60, 60), &log, "low");
  auto* high = new RecordingView(CRect(20, 20, 80, 80), &log, "high");
  page->addView(low);
  page->addView(high);
  auto* hidden = new RecordingView(CRect(0, 0, 100, 100), &log, "hidden");
  page->addView(hidden);
  // This view covers the whole page and was added last, so it would win every hit on the page if
  // invisible views were counted.
  hidden->setVisible(false);

  // Coordinates are the frame's; the page adds its own origin.
  EXPECT_EQ(frame.getViewAt(CPoint(60, 60)), page);
  // The page starts at 50,50, so 60,60 is 10,10 on the page, where only low lies. Next, 75,75
  // becomes 25,25, which both cover, and 130,130 becomes 80,80, the far corner of high.
  EXPECT_EQ(frame.getViewAt(CPoint(60, 60), true), low);
  EXPECT_EQ(frame.getViewAt(CPoint(75, 75), true), high);  // the later one is on top
  EXPECT_EQ(frame.getViewAt(CPoint(130, 130), true), high);  // hitTest counts the edge
  EXPECT_EQ(frame.getViewAt(CPoint(145, 145), true), nullptr);  // an empty spot of the page
  EXPECT_EQ(frame.getViewAt(CPoint(10, 10), true), nullptr);

  // The mouseable area, not the size, decides.
  high->setMouseableArea(CRect(70, 70, 80, 80));
  // The point is 25,25 on the page: still within the size of high, but outside its new area of 70
  // to 80, so the hit falls through to low.
  EXPECT_EQ(frame.getViewAt(CPoint(75, 75), true), low);
  // hitTest takes the page's coordinates, not the frame's, and includes the edge at 80.
  EXPECT_TRUE(high->hitTest(CPoint(80, 80)));
  EXPECT_FALSE(high->hitTest(CPoint(81, 80)));
}

}  // namespace
}  // namespace vt
