/*
 * Runs a plug-in editor window: it builds a view tree from an XML layout, keeps a flat registry of
 * the controls in it, and carries values between them and the effect. Opening creates the frame,
 * loads the layout, builds the views recursively and then scans the finished tree into the
 * parallel lists `controls` and `controlTags`. A tag doubles as the parameter index: setParameter
 * pushes a value to the controls bearing it, and valueChanged sends a control's value back. The
 * registry holds plain pointers into the tree, so it must be rescanned whenever views are added or
 * removed.
 */
#include "editor_toolkit/VGEditor.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "editor_toolkit/CDIB.h"
#include "editor_toolkit/Frame.h"
#include "editor_toolkit/EditorResources.h"
#include "editor_toolkit/LayoutBuilder.h"
#include "editor_toolkit/XmlReader.h"
#include "editor_toolkit/WidgetBase.h"
#include "editor_toolkit/WindowLayer.h"
#include "numbertext/NumberText.h"

using namespace VSTGUI;

// Shared by all editors in the process: the constructor raises it, the destructor lowers it, and
// the bitmap cache lives until it returns to 0.
int32_t editorInstanceCount = 0;

namespace {

// Editor rectangle reported to the host window until a derived editor
// changes it.
constexpr int16_t kDefaultEditorWidth = 776;
constexpr int16_t kDefaultEditorHeight = 675;

}  // namespace

// Maps any index onto the five colours, shifted by one: -1 gives black, 0 red, 3 yellow, and 4
// wraps round to black. For -3 the remainder is -2, folded to 3, which gives green.
CColor hostHighlightColour(int16_t index)
{
    static const CColor table[5] = {kBlackCColor, kRedCColor, kBlueCColor, kGreenCColor,
                                    kYellowCColor};
    // A C remainder of a negative number is negative: fold it back so that
    // indices below -1 keep the 5-cycle instead of reading before the table.
    const int position = ((index + 1) % 5 + 5) % 5;
    return table[position];
}

// ---------------------------------------------------------------------------
// Construction

VGEditor::VGEditor(AudioEffect* effect) : AEffGUIEditor(effect)
{
    ++editorInstanceCount;
    rect.top = 0;
    rect.left = 0;
    rect.bottom = kDefaultEditorHeight;
    rect.right = kDefaultEditorWidth;
}

VGEditor::~VGEditor()
{
    // The cached bitmaps are shared between editors, so only the last one to go may release them.
    if (--editorInstanceCount == 0)
        releaseBitmapCache();
}

// ---------------------------------------------------------------------------
// Window

bool VGEditor::openFromResource(void* parentWindow, const char* resourceName)
{
    systemWindow = parentWindow;
    setKnobMode(kLinearMode);
    // The frame window gets the editor's wheel hook, window list and click
    // forwarding from its creation on.
    installWindowLayerChanges();
    // The window takes its size from `rect` at this moment, so a different editor size has to be
    // set before opening.
    CRect size(0, 0, rect.right, rect.bottom);
    CGFrame* newFrame = new CGFrame(size, parentWindow, this);
    // The cast selects the callback base of this object, so frame events arrive in
    // VGEditor::frameCallback.
    newFrame->frameCallback = static_cast<iVSTFrameCallbackInterface*>(this);
    // Must be set before the layout loads, since the views are built into `frame`.
    frame = newFrame;
    loadXMLResource(resourceName);
    return true;
}

void VGEditor::close()
{
    // Deleting the frame destroys the view tree, so the control pointers in the registry are dead
    // from here on and are dropped just below. With `frame` null, setParameter, idle and the key
    // handlers do nothing.
    delete frame;
    frame = nullptr;
    clearControls();
}

void VGEditor::idle()
{
    if (!inIdleStuff && frame)
        frame->idle();
}

bool VGEditor::onKeyDown(VstKeyCode& keyCode)
{
    // Tab is reported as not handled, which leaves the key to the host.
    if (keyCode.virt == VKEY_TAB || !frame)
        return false;
    return frame->onKeyDown(keyCode) > 0;
}

bool VGEditor::onKeyUp(VstKeyCode& keyCode)
{
    if (keyCode.virt == VKEY_TAB || !frame)
        return false;
    return frame->onKeyUp(keyCode) > 0;
}

// ---------------------------------------------------------------------------
// Layout

void VGEditor::loadXMLResource(const char* resourceName)
{
    char* text = nullptr;
    int32_t length = 0;
    // A nonzero result means the resource could not be loaded; no views are built then.
    if (loadResourceText("xml", resourceName, &text, &length))
        return;
    buildFromXMLText(text, length);
    // The text buffer belongs to this method and must outlive the parsing and building above.
    std::free(text);
}

void VGEditor::buildFromXMLText(char* text, int32_t length)
{
    if (!text || length <= 0)
        return;
    XmlRoot* root = parseXmlText(text, static_cast<size_t>(length));
    // The frame is passed twice: as the window the views belong to, and as the container for the
    // top level of the tree.
    buildViews(root->child, frame, frame, static_cast<CControlListener*>(this));
    // The tree goes away before the hook and the scan run, so nothing may keep a node or attribute
    // pointer beyond buildViews.
    freeXmlTree(root);
    // The hook comes before the scan, so views it adds are registered along with those of the
    // layout.
    onViewsBuilt();
    scanControls();
}

void VGEditor::onViewsBuilt() {}

// ---------------------------------------------------------------------------
// Control registry

void VGEditor::scanControls()
{
    // Starting from empty keeps a repeated scan from listing controls twice.
    clearControls();
    collectControls(dynamic_cast<iCGinterface*>(frame));
    // Freshly built controls know nothing of earlier highlights, so the remembered ones are set
    // again.
    reapplyHighlights();
}

// Walks the tree depth first, so a container's own entry comes before those of its children. Each
// push to `controls` is paired with one to `controlTags`, because the two lists are read with the
// same index.
void VGEditor::collectControls(iCGinterface* container)
{
    if (!container)
        return;
    for (CCView* node = container->getFirstView(); node; node = node->pNext) {
        CView* view = node->pView;
        if (CControl* control = dynamic_cast<CControl*>(view)) {
            controls.push_back(control);
            controlTags.push_back(static_cast<int32_t>(control->getTag()));
        }
        if (iControl* tagged = dynamic_cast<iControl*>(view)) {
            // An iControl is no CControl, so a wrapper stands in for it in the registry. The
            // editor owns the wrapper, and `wrappers` records it for deletion.
            iControlWrapper* wrapper = new iControlWrapper(tagged);
            wrappers.push_back(wrapper);
            controls.push_back(wrapper);
            controlTags.push_back(tagged->getTag());
        }
        // Checked independently of the tests above: a view can be registered itself and still have
        // children to scan.
        if (iCGinterface* inner = dynamic_cast<iCGinterface*>(view))
            collectControls(inner);
    }
}

void VGEditor::clearControls()
{
    // Only the wrappers are deleted; the other controls belong to the view tree.
    for (iControlWrapper* wrapper : wrappers)
        delete wrapper;
    wrappers.clear();
    controls.clear();
    controlTags.clear();
}

int32_t VGEditor::getControlCount()
{
    return static_cast<int32_t>(controls.size());
}

CControl* VGEditor::getControl(int32_t index)
{
    if (!frame)
        return nullptr;
    if (index >= 0 && index < getControlCount())
        return controls[index];
    // An index outside the registry is tried as a position among the frame's direct children; the
    // result is null if the view there is no CControl.
    return dynamic_cast<CControl*>(frame->getView(index));
}

int32_t VGEditor::getControlTag(int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(controlTags.size()))
        return -1;
    return controlTags[index];
}

// Searches from the entry following `after`, so passing the last result back in steps through all
// controls sharing a tag. With tags 5, 7, 5, a search for 5 returns 0 from -1, then 2 from 0, then
// -1 from 2.
int32_t VGEditor::findControl(int32_t tag, int32_t after)
{
    const int32_t count = static_cast<int32_t>(controlTags.size());
    for (int32_t i = after < -1 ? 0 : after + 1; i < count; ++i)
        if (controlTags[i] == tag)
            return i;
    return -1;
}

float VGEditor::getControlValue(int32_t tag)
{
    const int32_t index = findControl(tag, -1);
    // Where several controls share the tag, the first one registered answers; -1 stands for no
    // such control.
    return index < 0 ? -1.0f : controls[index]->getValue();
}

void VGEditor::rebuildTagList()
{
    // Needed after tags change on existing controls, as findControl searches this copied list
    // rather than the controls. The order follows `controls`, which keeps the indices paired.
    controlTags.clear();
    for (CControl* control : controls)
        controlTags.push_back(static_cast<int32_t>(control->getTag()));
}

// ---------------------------------------------------------------------------
// Values

void VGEditor::setParameter(VstInt32 index, float value)
{
    if (!frame)
        return;
    // Several controls can show one parameter, so the search goes on until no further match.
    for (int32_t i = findControl(index, -1); i >= 0; i = findControl(index, i)) {
        controls[i]->setValue(value);
        controls[i]->setDirty(true);
    }
}

void VGEditor::valueChanged(CControl* control)
{
    // The tag is read at the time of the call, so a menu that swaps in its second tag around this
    // call sets that other parameter.
    effect->setParameterAutomated(static_cast<VstInt32>(control->getTag()), control->getValue());
}

void VGEditor::getParameterDisplay(int32_t index, char* text, bool alternate)
{
    effect->getParameterDisplay(index, text);
}

float VGEditor::getParameter(int32_t index)
{
    return effect->getParameter(index);
}

void VGEditor::getParameterName(int32_t index, char* text)
{
    effect->getParameterName(index, text);
}

void VGEditor::getParameterLabel(int32_t index, char* text)
{
    effect->getParameterLabel(index, text);
}

void VGEditor::setParameterFromText(int32_t index, const char* text, bool flag)
{
    // The C library's decimal conversion, read in the C locale so a comma
    // locale does not change what "0.5" means; no number reads as 0.
    const double value = text ? readNumberText(text) : 0.0;
    // Takes the same route as a control's change, so the effect and the host both learn of the
    // typed value.
    effect->setParameterAutomated(index, static_cast<float>(value));
}

int32_t VGEditor::queryHook(int32_t value)
{
    return 0;
}

// ---------------------------------------------------------------------------
// Host interface

void VGEditor::getTagAtPoint(int32_t x, int32_t y, int32_t& tag)
{
    // `tag` is written only when a control is found, so the caller should preset it to a value
    // meaning none.
    if (!frame)
        return;
    // The second argument makes the search go down into nested containers.
    CView* view = frame->getViewAt(CPoint(x, y), true);
    if (CControl* control = dynamic_cast<CControl*>(view))
        tag = static_cast<int32_t>(control->getTag());
}

void VGEditor::setControlHighlight(int32_t tag, int16_t on, int16_t colourIndex)
{
    const CColor colour = hostHighlightColour(colourIndex);
    // Remembered by tag even when no control bears it yet, so that reapplyHighlights can set it
    // after the next scan. The colour index is stored rather than the colour.
    if (on)
        highlights[tag] = colourIndex;
    else
        highlights.erase(tag);
    for (int32_t i = findControl(tag, -1); i >= 0; i = findControl(tag, i)) {
        // Highlighting is a separate base class that only some controls have; the others with this
        // tag are passed over.
        if (CHighlightControl* shown = dynamic_cast<CHighlightControl*>(controls[i])) {
            shown->setHighlight(on, colour);
            controls[i]->setDirty(true);
        }
    }
}

void VGEditor::setSecondaryHighlight(int32_t tag, int16_t on, int16_t colourIndex)
{
    // Odd indices give magenta and even ones cyan. Unlike the main highlight, this one is not
    // remembered, so it is not set again after a rescan.
    const CColor colour = (colourIndex & 1) ? kMagentaCColor : kCyanCColor;
    for (int32_t i = findControl(tag, -1); i >= 0; i = findControl(tag, i)) {
        if (CHighlightControl* shown = dynamic_cast<CHighlightControl*>(controls[i])) {
            shown->setSecondaryHighlight(on, colour);
            controls[i]->setDirty(true);
        }
    }
}

void VGEditor::reapplyHighlights()
{
    // A copy: setControlHighlight writes the entry it is handed.
    const std::map<int32_t, int16_t> current = highlights;
    for (const auto& entry : current)
        setControlHighlight(entry.first, 1, entry.second);
}

int32_t VGEditor::frameCallback(int32_t event, int32_t data)
{
    // Second step of the event's path: the frame calls the editor, and the editor passes it on to
    // the target. Without a target the answer is 0.
    return frameCallbackTarget ? frameCallbackTarget->frameCallback(event, data) : 0;
}

void VGEditor::setFrameCallbackTarget(iVSTFrameCallbackInterface* target)
{
    // The pointer is only stored, so the target must stay alive until it is replaced or set to
    // null.
    frameCallbackTarget = target;
}

iVSTFrameCallbackInterface* VGEditor::getFrameCallbackTarget()
{
    return frameCallbackTarget;
}

// ---------------------------------------------------------------------------
// Layout document: attributes

int32_t VGEditor::getTagForName(const char*)
{
    // No tag names are known at this level, so each name gives -1, the same value getControlTag
    // uses for no tag.
    return -1;
}

const char* VGEditor::findAttribute(char** attributes, const char* name)
{
    // The getAttribute forms end here, and the typed readers below go through them, so this is the
    // one place where a name is looked up.
    return findLayoutAttribute(attributes, name);
}

const char* VGEditor::getAttribute(char** attributes, const char* name)
{
    return findAttribute(attributes, name);
}

const char* VGEditor::getAttribute(XmlNode* node, const char* name)
{
    // A null node reads like a missing attribute, which lets the typed readers take either without
    // a check.
    return node ? findAttribute(node->attributes, name) : nullptr;
}

int32_t VGEditor::getIntAttribute(char** attributes, const char* name)
{
    return readLayoutInt(getAttribute(attributes, name));
}

int32_t VGEditor::getIntAttribute(XmlNode* node, const char* name)
{
    return readLayoutInt(getAttribute(node, name));
}

int32_t VGEditor::getHexAttribute(char** attributes, const char* name)
{
    return readLayoutHex(getAttribute(attributes, name));
}

int32_t VGEditor::getHexAttribute(XmlNode* node, const char* name)
{
    return readLayoutHex(getAttribute(node, name));
}

bool VGEditor::getBoolAttribute(char** attributes, const char* name)
{
    return readLayoutBool(getAttribute(attributes, name));
}

bool VGEditor::getBoolAttribute(XmlNode* node, const char* name)
{
    return readLayoutBool(getAttribute(node, name));
}

CDIB* VGEditor::getBitmapAttribute(char** attributes, const char* name)
{
    return readLayoutBitmap(getAttribute(attributes, name));
}

CDIB* VGEditor::getBitmapAttribute(XmlNode* node, const char* name)
{
    return readLayoutBitmap(getAttribute(node, name));
}

CDIB* VGEditor::getDIBAttribute(char** attributes, const char* name)
{
    // Reads exactly as getBitmapAttribute does; both names give the same cached bitmap.
    return getBitmapAttribute(attributes, name);
}

CDIB* VGEditor::getDIBAttribute(XmlNode* node, const char* name)
{
    return getBitmapAttribute(node, name);
}

CView* VGEditor::createCustomView(const char* name, CRect& rect, CControlListener* listener,
                                  int32_t tag, CFrame* frame, CPoint& offset, CPoint& secondPoint,
                                  char** attributes)
{
    // Null means the element is unknown, and buildViews then skips it together with its children.
    return nullptr;
}

// ---------------------------------------------------------------------------
// Layout document: the view tree

namespace {

// Compares without regard to ASCII case and independently of the locale: "cknob" matches "CKnob".
bool nameIs(const char* name, const char* wanted)
{
    for (; *name && *wanted; ++name, ++wanted) {
        char a = *name, b = *wanted;
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = static_cast<char>(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    // True only when both strings end together, which keeps "CSlider" from matching "CSlider2".
    return *name == *wanted;
}

// The forms that derive their image count from the bitmap divide its size by
// the view's: without a bitmap or with an empty view there is nothing they can
// be built from.
bool canDeriveImages(const CBitmap* bitmap, CCoord viewExtent)
{
    // The extent is the view's height for vertical image strips and its width for the horizontal
    // switch.
    return bitmap && viewExtent > 0;
}

}  // namespace

void VGEditor::buildViews(XmlNode* node, CFrame* frame, CViewContainer* parent,
                          CControlListener* listener)
{
    // Follows the sibling link `ordered`, so views are added in that sequence and later ones draw
    // over earlier ones.
    for (; node; node = node->ordered) {
        const char* name = node->name ? node->name : "";
        const int32_t x = getIntAttribute(node, "x");
        const int32_t y = getIntAttribute(node, "y");
        // The layout gives a width and height, the rectangle needs edges: x = 10 and width = 30
        // make right = 40.
        CRect size(x, y, x + getIntAttribute(node, "width"), y + getIntAttribute(node, "height"));
        const int32_t tag = getTagForName(getAttribute(node, "tag"));
        CPoint offset(getIntAttribute(node, "xoff"), getIntAttribute(node, "yoff"));
        CPoint secondPoint(getIntAttribute(node, "offsetx"), getIntAttribute(node, "offsety"));

        auto bitmap = [&](const char* attribute) -> CBitmap* {
            return getBitmapAttribute(node, attribute);
        };
        auto integer = [&](const char* attribute) { return getIntAttribute(node, attribute); };
        CBitmap* background = bitmap("background");

        // Stays null when the name is unknown, the allocation fails or the images cannot be
        // derived; all three cases continue at createCustomView below.
        CView* view = nullptr;
        if (nameIs(name, "CGViewContainer")) {
            view = new (std::nothrow) CGViewContainer(size, frame, background, getBoolAttribute(node, "hide"));
        } else if (nameIs(name, "COnOffButton")) {
            view = new (std::nothrow) COnOffButton(size, listener, tag, background, integer("style"));
        } else if (nameIs(name, "CParamDisplay")) {
            view = new (std::nothrow) CParamDisplay(size, background, integer("style"));
        } else if (nameIs(name, "CTextLabel")) {
            view = new (std::nothrow) CTextLabel(size, getAttribute(node, "txt"), background, integer("style"));
        } else if (nameIs(name, "CTextEdit")) {
            view = new (std::nothrow) CTextEdit(size, listener, tag, getAttribute(node, "txt"), background,
                                 integer("style"));
        } else if (nameIs(name, "COptionMenu")) {
            view = new (std::nothrow) COptionMenu(size, listener, tag, background, bitmap("bgclicked"),
                                   integer("style"));
        } else if (nameIs(name, "CKnob")) {
            view = new (std::nothrow) CKnob(size, listener, tag, background, bitmap("handle"), offset);
        } else if (nameIs(name, "CAnimKnob")) {
            if (canDeriveImages(background, size.height()))
                view = new (std::nothrow) CAnimKnob(size, listener, tag, background, offset);
        } else if (nameIs(name, "CAnimKnob2")) {
            // The forms ending in 2 take the image count or height from the attributes, so they
            // need no division and no check first.
            view = new (std::nothrow) CAnimKnob(size, listener, tag, integer("subpixmaps"),
                                 integer("heightofoneimage"), background, offset);
        } else if (nameIs(name, "CVerticalSwitch")) {
            if (canDeriveImages(background, size.height())) {
                CControl* control = new (std::nothrow) CVerticalSwitch(size, listener, tag, background, offset);
                // The non-throwing allocation can return null, so the control is tested before its
                // default value is set.
                if (control)
                    control->setDefaultValue(0);
                view = control;
            }
        } else if (nameIs(name, "CVerticalSwitch2")) {
            CControl* control = new (std::nothrow) CVerticalSwitch(size, listener, tag, integer("subpixmaps"),
                                                    integer("heightofoneimage"),
                                                    integer("maxpositions"), background, offset);
            if (control)
                control->setDefaultValue(0);
            view = control;
        } else if (nameIs(name, "CHorizontalSwitch")) {
            // Images lie side by side here, so the view's width is the divisor to check.
            if (canDeriveImages(background, size.width())) {
                CControl* control = new (std::nothrow) CHorizontalSwitch(size, listener, tag, background, offset);
                if (control)
                    control->setDefaultValue(0);
                view = control;
            }
        } else if (nameIs(name, "CHorizontalSwitch2")) {
            CControl* control = new (std::nothrow) CHorizontalSwitch(size, listener, tag, integer("subpixmaps"),
                                                      integer("heightofoneimage"),
                                                      integer("maxpositions"), background, offset);
            if (control)
                control->setDefaultValue(0);
            view = control;
        } else if (nameIs(name, "CRockerSwitch")) {
            view = new (std::nothrow) CRockerSwitch(size, listener, tag, background, offset, integer("style"));
        } else if (nameIs(name, "CRockerSwitch2")) {
            view = new (std::nothrow) CRockerSwitch(size, listener, tag, integer("heightofoneimage"), background,
                                     offset, integer("style"));
        } else if (nameIs(name, "CMovieBitmap")) {
            if (canDeriveImages(background, size.height()))
                view = new (std::nothrow) CMovieBitmap(size, listener, tag, background, offset);
        } else if (nameIs(name, "CMovieBitmap2")) {
            view = new (std::nothrow) CMovieBitmap(size, listener, tag, integer("subpixmaps"),
                                    integer("heightofoneimage"), background, offset);
        } else if (nameIs(name, "CMovieButton")) {
            view = new (std::nothrow) CMovieButton(size, listener, tag, background, offset);
        } else if (nameIs(name, "CMovieButton2")) {
            view = new (std::nothrow) CMovieButton(size, listener, tag, integer("heightofoneimage"), background,
                                    offset);
        } else if (nameIs(name, "CAutoAnimation")) {
            if (canDeriveImages(background, size.height()))
                view = new (std::nothrow) CAutoAnimation(size, listener, tag, background, offset);
        } else if (nameIs(name, "CAutoAnimation2")) {
            view = new (std::nothrow) CAutoAnimation(size, listener, tag, integer("subpixmaps"),
                                      integer("heightofoneimage"), background, offset);
        } else if (nameIs(name, "CSlider")) {
            view = new (std::nothrow) CSlider(size, listener, tag, integer("minpos"), integer("maxpos"),
                               bitmap("handle"), background, offset, integer("style"));
        } else if (nameIs(name, "CSlider2")) {
            // Takes an offset point and a handle range in place of the minimum and maximum
            // positions of CSlider.
            view = new (std::nothrow) CSlider(size, listener, tag, secondPoint, integer("rangehandle"),
                               bitmap("handle"), background, offset, integer("style"));
        } else if (nameIs(name, "CVerticalSlider")) {
            // The direction bit is added to whatever style the layout gives, so the element name
            // decides the orientation; plain CSlider uses the style as it stands.
            view = new (std::nothrow) CVerticalSlider(size, listener, tag, integer("minpos"), integer("maxpos"),
                                       bitmap("handle"), background, offset,
                                       integer("style") | kVertical);
        } else if (nameIs(name, "CVerticalSlider2")) {
            view = new (std::nothrow) CVerticalSlider(size, listener, tag, secondPoint, integer("rangehandle"),
                                       bitmap("handle"), background, offset,
                                       integer("style") | kVertical);
        } else if (nameIs(name, "CHorizontalSlider")) {
            view = new (std::nothrow) CHorizontalSlider(size, listener, tag, integer("minpos"), integer("maxpos"),
                                         bitmap("handle"), background, offset,
                                         integer("style") | kHorizontal);
        } else if (nameIs(name, "CHorizontalSlider2")) {
            view = new (std::nothrow) CHorizontalSlider(size, listener, tag, secondPoint, integer("rangehandle"),
                                         bitmap("handle"), background, offset,
                                         integer("style") | kHorizontal);
        } else if (nameIs(name, "CKickButton")) {
            view = new (std::nothrow) CKickButton(size, listener, tag, background, offset);
        } else if (nameIs(name, "CKickButton2")) {
            view = new (std::nothrow) CKickButton(size, listener, tag, integer("heightofoneimage"), background,
                                   offset);
        } else if (nameIs(name, "CSplashScreen")) {
            const int32_t dleft = integer("dleft"), dright = integer("dright");
            const int32_t dtop = integer("dtop"), dbottom = integer("dbottom");
            // The edges are sorted so that the rectangle is never inverted: dleft = 200 with
            // dright = 50 gives 50 to 200.
            CRect toDisplay(dleft < dright ? dleft : dright, dtop < dbottom ? dtop : dbottom,
                            dleft < dright ? dright : dleft, dtop < dbottom ? dbottom : dtop);
            view = new (std::nothrow) CSplashScreen(size, listener, tag, background, toDisplay, offset);
        } else if (nameIs(name, "CVuMeter")) {
            view = new (std::nothrow) CVuMeter(size, bitmap("on"), bitmap("off"), integer("nbled"),
                                integer("style"));
        }

        // Asked only after the built-in names, so a custom view cannot replace a built-in one that
        // was created.
        if (!view)
            view = createCustomView(name, size, listener, tag, frame, offset, secondPoint,
                                    node->attributes);
        // Skips the children as well, as there is no container to put them in.
        if (!view)
            continue;

        // The container takes over the reference the view was created with and releases it when
        // the view is removed.
        if (parent)
            parent->addView(view);
        else
            std::fprintf(stderr, "Something very odd happened. name=%s, tag=%d\n", name, tag);

        if (node->child) {
            // Only a container can hold children; for other views the nested elements are reported
            // and left out, while the view itself stays.
            if (CViewContainer* container = dynamic_cast<CViewContainer*>(view))
                buildViews(node->child, frame, container, listener);
            else
                std::fprintf(stderr,
                             "XML is wrong! Trying to add child controls to a non ViewContainer "
                             "class. Did you forget a /?\n");
        }
        // A view that went into no container has no owner to free it.
        if (!parent)
            view->forget();
    }
}
