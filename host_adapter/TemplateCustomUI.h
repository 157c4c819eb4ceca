// The interface of the object that hosts the effect's editor window inside
// the host's window. The process and the host view reach the editor only
// through it.
#pragma once

#include <cstdint>

class ITemplateProcess;

class ITemplateCustomUI {
public:
    explicit ITemplateCustomUI(ITemplateProcess* owner) : process(owner) {}
    virtual ~ITemplateCustomUI() = default;
    virtual bool RegisterWindowClass() = 0;
    virtual bool Open(void* parentWindow, int32_t top) = 0;
    virtual bool Close() = 0;
    virtual int32_t UpdateControlGraphic(int32_t index, int32_t value) = 0;
    virtual void Idle() = 0;
    virtual void Draw(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    virtual void GetRect(int16_t* left, int16_t* top, int16_t* right, int16_t* bottom) = 0;
    virtual void HandleEvent(int32_t a, int32_t b, int32_t c, int32_t d) = 0;
    virtual void HighlightControl(int32_t index, int16_t on, int16_t colour) = 0;
    virtual void GetControlIndexAtPoint(int32_t x, int32_t y, int32_t* index) = 0;

protected:
    ITemplateProcess* process;
};

#include "editor_toolkit/FrameCallback.h"
#include "windows.h"

class AEffGUIEditor;
class iHostedEditor;

/// Hosts the effect's editor in a child window "TemplateCustomUI" (class
/// "TemplateLocal") of the host's window. The window class is shared by every
/// custom UI of the module: the first one registers it and the last one to be
/// destroyed unregisters it. Host user-interface thread only.
class CTemplateCustomUI : public ITemplateCustomUI, public iVSTFrameCallbackInterface {
public:
    /// Registers the window class; throws the system error code when that fails.
    explicit CTemplateCustomUI(ITemplateProcess* owner);
    ~CTemplateCustomUI() override;

    bool RegisterWindowClass() override;
    bool Open(void* parentWindow, int32_t top) override;
    bool Close() override;
    int32_t UpdateControlGraphic(int32_t index, int32_t value) override;
    void Idle() override;
    void Draw(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void GetRect(int16_t* left, int16_t* top, int16_t* right, int16_t* bottom) override;
    void HandleEvent(int32_t a, int32_t b, int32_t c, int32_t d) override;
    void HighlightControl(int32_t index, int16_t on, int16_t colour) override;
    void GetControlIndexAtPoint(int32_t x, int32_t y, int32_t* index) override;

    /// Event 1 (the frame's size changed) resizes the child window and tells
    /// the process; every event answers 0, so the editor keeps its clicks.
    int32_t frameCallback(int32_t event, int32_t data) override;

    HWND getChildWindow() const { return childWindow; }

private:
    /// The editor frame's width and height; 0, 0 without a frame.
    void readFrameSize(int32_t* width, int32_t* height) const;
    /// Tells the editor to stop reporting frame events here.
    void detachFrameCallback();

    HINSTANCE moduleInstance = nullptr;
    HWND parentWindow = nullptr;
    HWND childWindow = nullptr;
    WNDCLASSEXA windowClass = {};
    ATOM classAtom = 0;
    int32_t editorRect[4] = {0, 0, 0, 0}; // left, top, right, bottom
    int32_t frameSize[2] = {0, 0};        // width, height
    AEffGUIEditor* editor = nullptr;
    /// The editor's host-facing calls; null when the editor has none.
    iHostedEditor* hosted = nullptr;
};

/// A new custom UI for the process; throws the system error code when the
/// window class cannot be registered.
ITemplateCustomUI* createCustomUI(ITemplateProcess* owner);
