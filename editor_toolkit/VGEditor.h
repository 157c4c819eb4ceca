#pragma once
// The toolkit's editor: builds its window contents from an XML layout
// resource, keeps a registry of every control of the built view tree by tag,
// passes parameter values from the effect to all controls of a tag and
// control changes back to the effect, and shows the host's control
// highlights. It knows nothing of the product: a derived editor opens it from
// its layout resource, names the layout's tags in `getTagForName` and builds
// its own elements in `createCustomView`.
//
// A tag is a parameter number (effect parameters, editor command tags from
// 500, per-program GUI values from 1000); several controls may share one; -1
// belongs to no parameter.
//
// Context: the host's user-interface thread, except `setParameter`, which may
// run on whichever thread changed a parameter (the audio thread included): it
// only stores values into controls and marks them dirty; drawing happens at
// idle.

#include <cstdint>
#include <map>
#include <vector>

#include "aeffguieditor.h"
#include "editor_toolkit/FrameCallback.h"
#include "editor_toolkit/HostedEditor.h"
#include "vstgui.h"

class CDIB;
class iCGinterface;
class iControlWrapper;
struct XmlNode;

/// Living `VGEditor` objects in the module; the last one to go releases the
/// bitmap cache.
extern int32_t editorInstanceCount;

/// The VSTGUI colour the host means by a highlight colour index: black, red,
/// blue, green, yellow at (index + 1) mod 5, the remainder taken as positive
/// so that any index lands in the table.
VSTGUI::CColor hostHighlightColour(int16_t index);

class VGEditor : public AEffGUIEditor,
                 public VSTGUI::CControlListener,
                 public iVSTFrameCallbackInterface,
                 public iHostedEditor
{
public:
    explicit VGEditor(AudioEffect* effect);
    /// Expects a closed editor: neither the frame nor wrappers are deleted here.
    ~VGEditor() override;

    void close() override;
    void idle() override;
    bool onKeyDown(VstKeyCode& keyCode) override;
    bool onKeyUp(VstKeyCode& keyCode) override;
    /// Every control carrying the tag gets the value and is marked dirty.
    void setParameter(VstInt32 index, float value) override;

    virtual bool openFromResource(void* parentWindow, const char* resourceName);
    void getTagAtPoint(int32_t x, int32_t y, int32_t& tag) override;
    void setControlHighlight(int32_t tag, int16_t on, int16_t colourIndex) override;
    virtual void setSecondaryHighlight(int32_t tag, int16_t on, int16_t colourIndex);
    virtual void reapplyHighlights();
    virtual void getParameterDisplay(int32_t index, char* text, bool alternate);
    virtual float getParameter(int32_t index);
    virtual void getParameterName(int32_t index, char* text);
    virtual void setParameterFromText(int32_t index, const char* text, bool flag);
    virtual void getParameterLabel(int32_t index, char* text);
    virtual int32_t queryHook(int32_t value);
    virtual void openParameterGrid(void* parentWindow, int32_t fontBitmapId);
    virtual void loadXMLResource(const char* resourceName);
    virtual void buildFromXMLText(char* text, int32_t length);
    virtual void scanControls();
    virtual void collectControls(iCGinterface* container);
    virtual void clearControls();
    virtual VSTGUI::CControl* getControl(int32_t index);
    virtual int32_t getControlTag(int32_t index);
    virtual int32_t findControl(int32_t tag, int32_t after);
    virtual float getControlValue(int32_t tag);
    virtual int32_t getControlCount();
    virtual void rebuildTagList();
    virtual void onViewsBuilt();
    virtual VSTGUI::CView* createCustomView(const char* name, VSTGUI::CRect& rect,
                                            VSTGUI::CControlListener* listener, int32_t tag,
                                            VSTGUI::CFrame* frame, VSTGUI::CPoint& offset,
                                            VSTGUI::CPoint& secondPoint, char** attributes);
    /// The tag a layout's "tag" value names: -1 for null and for every name
    /// here, since the toolkit knows no parameter names. The product's editor
    /// answers from its own name table.
    virtual int32_t getTagForName(const char* name);
    virtual const char* findAttribute(char** attributes, const char* name);
    virtual const char* getAttribute(char** attributes, const char* name);
    virtual const char* getAttribute(XmlNode* node, const char* name);
    virtual int32_t getIntAttribute(char** attributes, const char* name);
    virtual int32_t getIntAttribute(XmlNode* node, const char* name);
    virtual int32_t getHexAttribute(char** attributes, const char* name);
    virtual int32_t getHexAttribute(XmlNode* node, const char* name);
    virtual bool getBoolAttribute(char** attributes, const char* name);
    virtual bool getBoolAttribute(XmlNode* node, const char* name);
    virtual void buildViews(XmlNode* node, VSTGUI::CFrame* frame, VSTGUI::CViewContainer* parent,
                            VSTGUI::CControlListener* listener);
    virtual CDIB* getBitmapAttribute(char** attributes, const char* name);
    virtual CDIB* getBitmapAttribute(XmlNode* node, const char* name);
    virtual CDIB* getDIBAttribute(char** attributes, const char* name);
    virtual CDIB* getDIBAttribute(XmlNode* node, const char* name);

    /// Sends the control's value to the effect as an automated change.
    void valueChanged(VSTGUI::CControl* control) override;
    /// Forwards the frame event to `frameCallbackTarget`; 0 without one.
    int32_t frameCallback(int32_t event, int32_t data) override;
    void setFrameCallbackTarget(iVSTFrameCallbackInterface* target) override;
    iVSTFrameCallbackInterface* getFrameCallbackTarget() override;

    /// Where frame events go (the host's window stores itself here); not owned.
    iVSTFrameCallbackInterface* frameCallbackTarget = nullptr;

protected:
    std::map<int32_t, int16_t> highlights;      ///< tag -> host colour index, for every highlighted tag
    std::vector<VSTGUI::CControl*> controls;    ///< collection order; the wrappers among them are owned
    std::vector<int32_t> controlTags;           ///< the tag of each control when it was collected
    std::vector<iControlWrapper*> wrappers;     ///< made for tagged non-control views; owned
};
