/*
 * Turns mouse input on the graph into in-place edits of an LFO shape and paints the result in two
 * stages. A press finds the nearest point, then inserts, deletes, opens the menu or starts a drag;
 * edits made with the mouse or the menu are passed on through report(). The slow picture
 * (background, filled area, grid, curve) is kept in curveLayer and rebuilt only when redrawNeeded
 * or the shape's displayDirty is set. Each draw copies that layer into workBuffer and adds the
 * play line, so moving the line costs no curve rendering.
 */
#include "editor/BezierGraph.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dsp/LFOShape.h"
#include "editor/ShapeEditing.h"
#include "editor_toolkit/CDIB.h"
#include "framework/SystemServices.h"

using namespace VSTGUI;

namespace {

constexpr int kTableSize = 436;         // entries of the filled area's table
// Compared directly with the distance from shapeHitTest, which is squared too: a click 6 pixels
// across and 8 down from a point gives 36 + 64 = 100 and still grabs it.
constexpr float kGrabRadiusSquared = 100.0f;  // 10 pixels
constexpr int32_t kMaxSubdivisions = 15;

}  // namespace

// The menu gets this graph as its listener, so a chosen entry arrives in valueChanged().
BezierGraph::BezierGraph(CControlListener* listener, const CRect& size, long tag, LFOShape* shape_)
    : nControl(listener, size, tag),
      shape(shape_),
      curveLayer(new CDIB(width, height)),
      contextMenu(size, this, 0, nullptr, nullptr, 0)
{
    // The order must match MenuEntry: the separator takes index 2, which makes "Linearize All" 3
    // and "Linearize Segment" 4.
    contextMenu.addEntry("Copy");
    contextMenu.addEntry("Paste");
    contextMenu.addEntry("-");
    contextMenu.addEntry("Linearize All");
    contextMenu.addEntry("Linearize Segment");
}

BezierGraph::~BezierGraph()
{
    delete curveLayer;
}

bool BezierGraph::isTypeOf(const char* type) const
{
    if (type && std::strcmp(type, "BezierGraph") == 0)
        return true;
    return CControl::isTypeOf(type);
}

// Affects only later clicks and drags; points already placed stay where they are.
void BezierGraph::setSnap(bool on)
{
    snap = on;
}

void BezierGraph::setSubdivisionsX(int32_t n)
{
    // Counts outside the menus' 0..15 (from a stored program) would divide by
    // zero or draw without end.
    subdivisionsX = std::clamp(n, int32_t(0), kMaxSubdivisions);
    redrawNeeded = true;
    setDirty(true);
}

void BezierGraph::setSubdivisionsY(int32_t n)
{
    subdivisionsY = std::clamp(n, int32_t(0), kMaxSubdivisions);
    redrawNeeded = true;
    setDirty(true);
}

void BezierGraph::setShapeText(const char* text)
{
    if (shape)
        shape->parse(text);
    redrawNeeded = true;
    setDirty(true);
}

std::string BezierGraph::getShapeText()
{
    return shape ? shape->toText() : std::string();
}

void BezierGraph::setPhaseOffset(float degrees)
{
    phaseOffset = std::isfinite(degrees) ? degrees : 0.0f;
    redrawNeeded = true;
    setDirty(true);
}

// Leaves redrawNeeded alone, so the next draw reuses the cached curve layer.
void BezierGraph::setPlayPosition(float position)
{
    playPosition = std::isfinite(position) ? position : 0.0f;
    setDirty(true);
}

void BezierGraph::report()
{
    if (listener)
        listener->valueChanged(this);
}

void BezierGraph::snapPoint(float& x, float& y) const
{
    if (!snap)
        return;
    if (subdivisionsX > 0)
    {
        // n lines cut the width into n + 1 cells, and x goes to the nearest cell edge. With width
        // 400 and 3 lines the step is 100: 149 goes to 100, 150 to 200. The view's own edges count
        // as grid positions too.
        const float step = static_cast<float>(width) / static_cast<float>(subdivisionsX + 1);
        x = step * std::floor(x / step + 0.5f);
    }
    if (subdivisionsY > 0)
    {
        const float step = static_cast<float>(height) / static_cast<float>(subdivisionsY + 1);
        y = step * std::floor(y / step + 0.5f);
    }
}

// --- mouse ---------------------------------------------------------------------------------

CMouseEventResult BezierGraph::onMouseDown(CPoint& where, const long& buttons)
{
    if (!shape)
        return kMouseEventNotHandled;
    const float px = static_cast<float>(where.x - size.left);
    const float py = static_cast<float>(where.y - size.top);
    float distance = 0.0f;
    // The hit test takes the raw position, so the grid can't change which point is nearest; the
    // snapped one serves only for inserting.
    grabbedPoint = shapeHitTest(*shape, &distance, px, py);
    float sx = px, sy = py;
    snapPoint(sx, sy);

    // Tested before shift and the menu buttons, so a double click always inserts. The return value
    // asks for no move events, since grabbedPoint was found before the insertion.
    if (buttons & kDoubleClick)
    {
        shapeInsertPoint(*shape, sx, sy);
        report();
        setDirty(true);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    if ((buttons & kLButton) && (buttons & kShift))
    {
        shapeDeletePoint(*shape, grabbedPoint);
        report();
        setDirty(true);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    if (buttons & (kRButton | kApple))
    {
        // Kept unsnapped for "Linearize Segment", which looks up its segment from this position.
        menuPoint[0] = static_cast<int32_t>(px);
        menuPoint[1] = static_cast<int32_t>(py);
        CRect menuRect(where.x, where.y, where.x + 10, where.y + 10);
        contextMenu.setViewSize(menuRect, true);
        // Cleared before the popup opens, because valueChanged() sets it while the menu call runs.
        // Without a choice, control goes on to the grab test below.
        menuChose = false;
        CPoint menuWhere = where;
        contextMenu.onMouseDown(menuWhere, kLButton);
        // A chosen action has changed (or replaced) the shape: the point
        // grabbed before it must not be moved back to the click.
        if (menuChose)
        {
            grabbedPoint = -1;
            return kMouseEventHandled;
        }
    }
    if (distance > kGrabRadiusSquared)
    {
        grabbedPoint = -1;
        return kMouseEventHandled;
    }
    // The press itself already moves the point to the (snapped) click and reports it, before any
    // mouse movement.
    return dragTo(where);
}

CMouseEventResult BezierGraph::dragTo(const CPoint& where)
{
    float x = static_cast<float>(where.x - size.left);
    float y = static_cast<float>(where.y - size.top);
    snapPoint(x, y);
    if (shape)
        shapeMovePoint(*shape, grabbedPoint, x, y);
    report();
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult BezierGraph::onMouseMoved(CPoint& where, const long& buttons)
{
    // Without a held button the pointer is only hovering and must not edit the shape.
    if (!(buttons & (kLButton | kRButton)))
        return kMouseEventNotImplemented;
    return dragTo(where);
}

CMouseEventResult BezierGraph::onMouseUp(CPoint&, const long&)
{
    return kMouseEventHandled;
}

// --- context menu --------------------------------------------------------------------------

void BezierGraph::valueChanged(CControl* control)
{
    if (!control || !shape)
        return;
    menuChose = true;
    switch (static_cast<int>(control->getValue()))
    {
    case kMenuCopy:
        setClipboardText(shape->toText().c_str());
        break;
    case kMenuPaste:
    {
        char text[kClipboardTextSize];
        if (!getClipboardText(text))
            break;  // no text: nothing to parse
        // A text from which no segment can be read would leave an empty,
        // uneditable shape: the shape stays as it was.
        LFOShape pasted;
        pasted.parse(text);
        if (pasted.segmentCount <= 0)
            break;
        // Parsing went into a separate object, so the live shape's two dirty flags have to be set
        // by hand here; displayDirty is what makes draw() rebuild the curve layer.
        std::copy(pasted.segments, pasted.segments + LFOShape::kMaxSegments, shape->segments);
        shape->segmentCount = pasted.segmentCount;
        shape->tableDirty = 1;
        shape->displayDirty = 1;
        report();
        setDirty(true);
        break;
    }
    case kMenuLinearizeAll:
        shapeLinearize(*shape, true, 0, 0);
        report();
        setDirty(true);
        break;
    case kMenuLinearizeSegment:
        shapeLinearize(*shape, false, menuPoint[0], menuPoint[1]);
        report();
        setDirty(true);
        break;
    default:
        break;
    }
}

// --- attach and draw -----------------------------------------------------------------------

bool BezierGraph::attached(CView* parent)
{
    CControl::attached(parent);
    copyBackgroundBehind(this, backgroundBuffer);
    contextMenu.attached(parent);
    return true;
}

// Paints from back to front: background, filled area, grid lines, then the editable curve on top.
void BezierGraph::composeCurveLayer()
{
    redrawNeeded = false;
    if (!curveLayer->pixels || !backgroundBuffer->pixels)
        return;
    std::memcpy(curveLayer->pixels, backgroundBuffer->pixels, static_cast<size_t>(stride) * height);

    // Entries that no segment covers read as 0.
    float table[kTableSize] = {};
    if (shape)
        shape->render(kTableSize, table, 0.04f);
    // Degrees to table entries: 90 degrees give 90 * 436 / 360 = 109.
    const float shift = phaseOffset * kTableSize / 360.0f;
    const float W = static_cast<float>(width);
    const float H = static_cast<float>(height);
    for (int i = 0; i < width; ++i)
    {
        // The entry i + shift wrapped into the table; a phase far outside
        // -180..180 (from a stored program) still reads inside it.
        double wrapped = std::fmod(static_cast<double>(static_cast<float>(i) + shift + kTableSize),
                                   static_cast<double>(kTableSize));
        // fmod keeps the sign of its argument. At -540 degrees the shift is -654, so column 0
        // gives -654 + 436 = -218, and adding 436 yields entry 218.
        if (wrapped < 0.0)
            wrapped += kTableSize;
        int k = static_cast<int>(wrapped);
        // Adding the table size to a tiny negative remainder can round to exactly 436, one past
        // the last entry.
        if (k >= kTableSize)
            k = 0;
        const float v = table[k];
        // Fills from the value down to the bottom edge: v = 1 starts at the top, 0 at half height,
        // -1 at the bottom.
        drawLineAA(curveLayer, i + 0.5f, H * (0.5f - 0.5f * v), i + 0.5f, H, 1.0f, 12, 40, 61, 1.0f);
    }

    // The same spacing as in snapPoint(), so points snap onto the lines drawn here; change both
    // together.
    const float stepX = W / static_cast<float>(subdivisionsX + 1);
    const float stepY = H / static_cast<float>(subdivisionsY + 1);
    for (int j = 1; j <= subdivisionsY; ++j)
        drawLineAA(curveLayer, 0.0f, j * stepY, W, j * stepY, 1.0f, 40, 40, 40, 1.0f);
    for (int j = 1; j <= subdivisionsX; ++j)
        drawLineAA(curveLayer, j * stepX, 0.0f, j * stepX, H, 1.0f, 40, 40, 40, 1.0f);

    if (shape)
        drawShape(curveLayer, *shape, 2.0f, 1.0f, 0.04f);
}

void BezierGraph::draw(CDrawContext* context)
{
    if (!context)
        return;
    bool shapeChanged = false;
    if (shape)
    {
        // Read and cleared in one place, so an edit made directly on the shape is picked up at the
        // next draw.
        shapeChanged = shape->displayDirty != 0;
        shape->displayDirty = 0;
    }
    if (shapeChanged || redrawNeeded)
        composeCurveLayer();

    if (workBuffer->pixels && curveLayer->pixels)
    {
        std::memcpy(workBuffer->pixels, curveLayer->pixels, static_cast<size_t>(stride) * height);
        // The line uses table entries as pixels, like the filled area: position 0.5 lands at x =
        // 218, and 1.25 wraps to 109.
        const float x = std::fmod(playPosition * kTableSize, static_cast<float>(kTableSize));
        drawLineAA(workBuffer, x, 0.0f, x, static_cast<float>(height), 1.0f, 60, 60, 60, 1.0f);
    }
    CRect rect(viewRect[0], viewRect[1], viewRect[2], viewRect[3]);
    workBuffer->draw(context, rect, CPoint(0, 0));
    setDirty(false);
}
