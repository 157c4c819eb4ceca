// Stand-in for the editor toolkit's views and containers: attachment, the
// child list, drawing in add order, mouse and wheel routing top-most first.
// Leaves out autosizing, view attributes and drag and drop.
#include <cstring>

#include "vstgui.h"

namespace VSTGUI {

// --- CView ---------------------------------------------------------------------------------

CView::CView(const CRect& size) : size(size), mouseableArea(size) {}

CView::~CView() {
  // A view destroyed while still attached tells its frame; removed() has cleared pParentFrame for
  // a detached one. The second test keeps a view that is its own frame from notifying itself
  // during destruction.
  if (pParentFrame && pParentFrame != this) pParentFrame->onViewRemoved(this);
  if (pBackground) pBackground->forget();
}

void CView::draw(CDrawContext* context) {
  if (pBackground) {
    if (bTransparencyEnabled) pBackground->drawTransparent(context, size);
    else pBackground->draw(context, size);
  }
  setDirty(false);
}

// Uses getDrawnArea, not size, so that a view drawing outside its size, such as a slider whose
// handle sticks out, is repainted whole.
void CView::invalid() { invalidRect(getDrawnArea()); }

// The rectangle is in the parent's coordinates, like size. With parent origins adding up to (100,
// 50), a left top of (10, 5) is invalidated at (110, 55). A detached or hidden view asks for
// nothing.
void CView::invalidRect(const CRect& rect) {
  if (!pParentFrame || !bVisible) return;
  CPoint p(0, 0);
  if (pParentView) pParentView->localToFrame(p);
  CRect r(rect);
  r.offset(p.h, p.v);
  pParentFrame->invalidate(r);
}

// The old area is invalidated before size changes and the new one after it, so a moved view leaves
// no trace at its former place.
void CView::setViewSize(CRect& rect, bool invalidate) {
  if (invalidate) invalid();
  size = rect;
  if (invalidate) invalid();
}

// invalidRect ignores hidden views, so hiding must invalidate before the flag drops and showing
// after it is set.
void CView::setVisible(bool state) {
  if (bVisible == state) return;
  if (!state) invalid();
  bVisible = state;
  if (state) invalid();
}

// The new bitmap is remembered before the old one is forgotten; setting the same bitmap again can
// then not drop its last reference. Null clears the background.
void CView::setBackground(CBitmap* background) {
  if (background) background->remember();
  if (pBackground) pBackground->forget();
  pBackground = background;
  setDirty(true);
}

// False for a view already attached, which CViewContainer::attached uses to avoid attaching its
// children twice. The frame comes from the parent, so the parent must know its own first.
bool CView::attached(CView* parent) {
  if (bIsAttached) return false;
  pParentView = parent;
  pParentFrame = parent ? parent->getFrame() : nullptr;
  bIsAttached = true;
  return true;
}

bool CView::removed(CView* parent) {
  if (!bIsAttached) return false;
  bIsAttached = false;
  pParentView = nullptr;
  pParentFrame = nullptr;
  return true;
}

// Changes the caller's point and returns it. With container origins (10, 20) inside (100, 50), the
// point (3, 4) becomes (113, 74). A view that is no container adds nothing and ends the walk, so
// callers start from the parent.
CPoint& CView::localToFrame(CPoint& point) const {
  // Adds the origins of this view (when a container) and every container above.
  for (const CView* v = this; v && v->isContainer(); v = v->pParentView) {
    point = point + static_cast<const CViewContainer*>(v)->getOrigin();
    if (v == pParentFrame) break;
  }
  return point;
}

// The reverse of localToFrame, starting at the parent: for a child of the inner container, (113,
// 74) turns back into (3, 4).
CPoint& CView::frameToParent(CPoint& point) const {
  for (const CView* v = pParentView; v && v->isContainer(); v = v->pParentView) {
    point = point - static_cast<const CViewContainer*>(v)->getOrigin();
    if (v == pParentFrame) break;
  }
  return point;
}

bool CView::isTypeOf(const char* type) const { return std::strcmp(type, "CView") == 0; }

// --- CViewContainer ----------------------------------------------------------------------------

CViewContainer::CViewContainer(const CRect& size, CFrame* frame, CBitmap* background)
    : CView(size) {
  pParentFrame = frame;
  if (background) setBackground(background);
  setDirty(false);
}

CViewContainer::~CViewContainer() { removeAll(true); }

// Takes no reference of its own: the caller's passes to the container and is dropped on removal
// with withForget. If the container is not attached yet, its attached() reaches the view later.
// Duplicates are not checked for.
void CViewContainer::addView(CView* view) {
  if (!view) return;
  auto* node = new CCView{view, nullptr, pLastView};
  if (pLastView) pLastView->pNext = node;
  else pFirstView = node;
  pLastView = node;
  if (isAttached()) view->attached(this);
}

void CViewContainer::addView(CView* view, CRect& area, bool mouseEnabled) {
  if (!view) return;
  view->setMouseEnabled(mouseEnabled);
  view->setMouseableArea(area);
  addView(view);
}

// mouseDownView holds no reference, so it must be cleared before the view can go away, or the next
// move or release would reach a dead view.
void CViewContainer::forgetViewReference(CView* view) {
  if (mouseDownView == view) mouseDownView = nullptr;
}

// The node is unlinked before anyone is notified, so isChild already answers false in callbacks.
// invalid() must precede removed(), which clears the frame that the repaint goes through; forget()
// comes last because it may destroy the view.
void CViewContainer::removeView(CView* view, const bool& withForget) {
  for (CCView* n = pFirstView; n; n = n->pNext) {
    if (n->pView != view) continue;
    if (n->pPrevious) n->pPrevious->pNext = n->pNext;
    else pFirstView = n->pNext;
    if (n->pNext) n->pNext->pPrevious = n->pPrevious;
    else pLastView = n->pPrevious;
    delete n;
    forgetViewReference(view);
    if (CFrame* f = getFrame()) f->onViewRemoved(view);
    view->invalid();
    view->removed(this);
    if (withForget) view->forget();
    return;
  }
}

void CViewContainer::removeAll(const bool& withForget) {
  while (pFirstView) removeView(pFirstView->pView, withForget);
}

bool CViewContainer::isChild(CView* view) const {
  for (CCView* n = pFirstView; n; n = n->pNext)
    if (n->pView == view) return true;
  return false;
}

long CViewContainer::getNbViews() const {
  long count = 0;
  for (CCView* n = pFirstView; n; n = n->pNext) ++count;
  return count;
}

CView* CViewContainer::getView(long index) const {
  if (index < 0) return nullptr;
  for (CCView* n = pFirstView; n; n = n->pNext)
    if (index-- == 0) return n->pView;
  return nullptr;
}

// Searches from the last added view, the one drawn on top. With deep, the answer of the topmost
// container hit is final, even null: views beneath it are not tried.
CView* CViewContainer::getViewAt(const CPoint& where, bool deep) const {
  const CPoint local = where - getOrigin();
  for (CCView* n = pLastView; n; n = n->pPrevious) {
    CView* v = n->pView;
    if (!v->isVisible() || !v->hitTest(local, 0)) continue;
    if (deep && v->isContainer()) return static_cast<CViewContainer*>(v)->getViewAt(local, true);
    return v;
  }
  return nullptr;
}

void CViewContainer::drawBackgroundRect(CDrawContext* context, CRect& rect) {
  if (pBackground) {
    // The context's offset already lies at this container's origin, so the bitmap covers the
    // container from (0, 0); the clip limits what shows. Transparent and without a bitmap, nothing
    // is painted.
    CRect all(0, 0, size.width(), size.height());
    if (bTransparencyEnabled) pBackground->drawTransparent(context, all);
    else pBackground->draw(context, all);
  } else if (!bTransparencyEnabled) {
    const CColor keep = context->getFillColor();
    context->setFillColor(backgroundColor);
    context->fillRect(rect);
    context->setFillColor(keep);
  }
}

void CViewContainer::draw(CDrawContext* context) { drawRect(context, size); }

void CViewContainer::drawRect(CDrawContext* context, const CRect& updateRect) {
  const CPoint origin = getOrigin();
  // Everything below is clipped to the update area within this container.
  CRect area(updateRect);
  area.bound(size);
  // Leaves before the context has been changed, so there is nothing to restore.
  if (area.isEmpty()) return;
  CRect keepClip;
  context->getClipRect(keepClip);
  const CPoint keepOffset = context->offset;
  // The clip is kept in the context's coordinates and cut to the caller's clip, so a nested
  // container cannot paint outside the ones around it.
  CRect clip(area);
  clip.offset(keepOffset.h, keepOffset.v);
  clip.bound(keepClip);
  context->setClipRect(clip);
  context->offset = keepOffset + origin;

  CRect local(area);
  local.offset(-origin.h, -origin.v);
  drawBackgroundRect(context, local);
  for (CCView* n = pFirstView; n; n = n->pNext) {
    CView* v = n->pView;
    if (!v->isVisible()) continue;
    // The drawn area decides whether a child needs repainting, which includes parts outside its
    // size.
    CRect part(v->getDrawnArea());
    part.bound(local);
    if (part.isEmpty()) continue;
    CRect childClip(part);
    childClip.offset(context->offset.h, context->offset.v);
    childClip.bound(clip);
    context->setClipRect(childClip);
    v->drawRect(context, part);
    context->setClipRect(clip);
  }
  context->offset = keepOffset;
  context->setClipRect(keepClip);
}

CMouseEventResult CViewContainer::onMouseDown(CPoint& where, const long& buttons) {
  CPoint local = where - getOrigin();
  for (CCView* n = pLastView; n; n = n->pPrevious) {
    CView* v = n->pView;
    if (!v->isVisible() || !v->getMouseEnabled() || !v->hitTest(local, buttons)) continue;
    v->remember();  // the view may be removed while it handles the click
    // The child gets a copy, so that a handler changing the point does not disturb the test of the
    // next view.
    CPoint p = local;
    const CMouseEventResult r = v->onMouseDown(p, buttons);
    // If the view took itself out, its list node n has been deleted and the loop cannot go on to
    // n->pPrevious; that is why an unhandled click then returns at once.
    const bool stillHere = isChild(v);
    v->forget();
    if (r == kMouseEventNotHandled) {
      if (!stillHere) return kMouseEventNotHandled;
      continue;
    }
    // Captures the view for the moves and the release that follow. Results saying that these are
    // not needed leave mouseDownView as it was.
    if (r == kMouseEventHandled && stillHere) mouseDownView = v;
    return r;
  }
  return kMouseEventNotHandled;
}

// The release goes to the view that took the press, wherever the pointer is now. The reference
// held here keeps it alive if the handler removes it.
CMouseEventResult CViewContainer::onMouseUp(CPoint& where, const long& buttons) {
  CView* v = mouseDownView;
  if (!v) return kMouseEventNotHandled;
  CPoint local = where - getOrigin();
  v->remember();
  const CMouseEventResult r = v->onMouseUp(local, buttons);
  v->forget();
  mouseDownView = nullptr;
  return r;
}

CMouseEventResult CViewContainer::onMouseMoved(CPoint& where, const long& buttons) {
  CView* v = mouseDownView;
  if (!v) return kMouseEventNotHandled;
  CPoint local = where - getOrigin();
  v->remember();
  const CMouseEventResult r = v->onMouseMoved(local, buttons);
  v->forget();
  return r;
}

bool CViewContainer::onWheel(const CPoint& where, const float& distance, const long& buttons) {
  return onWheel(where, kMouseWheelAxisY, distance, buttons);
}

// A view that does not use the wheel lets it fall through to the next one beneath, until one
// returns true.
bool CViewContainer::onWheel(const CPoint& where, const CMouseWheelAxis& axis,
                             const float& distance, const long& buttons) {
  const CPoint local = where - getOrigin();
  for (CCView* n = pLastView; n; n = n->pPrevious) {
    CView* v = n->pView;
    if (!v->isVisible() || !v->getMouseEnabled() || !v->hitTest(local, buttons)) continue;
    if (v->onWheel(local, axis, distance, buttons)) return true;
  }
  return false;
}

bool CViewContainer::attached(CView* parent) {
  // The base comes first: it sets this container's frame, which the children then ask for.
  if (!CView::attached(parent)) return false;
  // A child's attached may add further children; they attach as they are added.
  for (CCView* n = pFirstView; n; n = n->pNext) n->pView->attached(this);
  return true;
}

// Children are detached first, while this container still has its parent and frame.
bool CViewContainer::removed(CView* parent) {
  if (!isAttached()) return false;
  for (CCView* n = pFirstView; n; n = n->pNext) n->pView->removed(this);
  return CView::removed(parent);
}

// The mouseable area is reset to the whole new rectangle, replacing one set earlier through
// setMouseableArea.
void CViewContainer::setViewSize(CRect& rect, bool invalidate) {
  CView::setViewSize(rect, invalidate);
  mouseableArea = rect;
}

// True for the class's own name or that of a base; the derived classes chain upwards in the same
// way.
bool CViewContainer::isTypeOf(const char* type) const {
  return std::strcmp(type, "CViewContainer") == 0 || CView::isTypeOf(type);
}

}  // namespace VSTGUI
