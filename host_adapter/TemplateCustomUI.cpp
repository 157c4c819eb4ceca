#include "host_adapter/TemplateCustomUI.h"

#include "aeffguieditor.h"
#include "editor_toolkit/HostedEditor.h"
#include "host_adapter/TemplateProcess.h"
#include "vstgui.h"

namespace {

constexpr const char* kWindowClassName = "TemplateLocal";
constexpr const char* kWindowTitle = "TemplateCustomUI";
constexpr UINT kWindowClassRecordSize = 48;

// The class "TemplateLocal" is shared by every custom UI of the module. It
// stays registered while any of them lives, so destroying one never takes
// the class from another whose window is still to be opened.
int liveCustomUIs = 0;
HINSTANCE classInstance = nullptr;

} // namespace

ITemplateCustomUI* createCustomUI(ITemplateProcess* owner)
{
    return new CTemplateCustomUI(owner);
}

CTemplateCustomUI::CTemplateCustomUI(ITemplateProcess* owner) : ITemplateCustomUI(owner)
{
    moduleInstance = static_cast<HINSTANCE>(process ? process->GetModuleInstance() : nullptr);
    // Resource lookups of the editor toolkit run on this module.
    ::hInstance = moduleInstance;
    windowClass = {};
    editor = process ? dynamic_cast<AEffGUIEditor*>(process->GetEditor()) : nullptr;
    hosted = dynamic_cast<iHostedEditor*>(editor);
    RegisterWindowClass();
    if (liveCustomUIs++ == 0)
        classInstance = moduleInstance;
}

CTemplateCustomUI::~CTemplateCustomUI()
{
    if (childWindow) {
        if (editor)
            editor->close();
        DestroyWindow(childWindow);
    }
    detachFrameCallback();
    if (--liveCustomUIs == 0) {
        UnregisterClassA(kWindowClassName, classInstance);
        classInstance = nullptr;
    }
    moduleInstance = nullptr;
    parentWindow = nullptr;
    childWindow = nullptr;
    classAtom = 0;
}

bool CTemplateCustomUI::RegisterWindowClass()
{
    windowClass = {};
    windowClass.cbSize = kWindowClassRecordSize;
    windowClass.style = CS_VREDRAW | CS_HREDRAW;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = moduleInstance;
    windowClass.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = CreateSolidBrush(0);
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = kWindowClassName;
    windowClass.hIconSm = nullptr;

    classAtom = RegisterClassExA(&windowClass);
    if (classAtom != 0)
        return true;
    const DWORD error = GetLastError();
    // The brush belongs to no class when the registration did not happen.
    DeleteObject(windowClass.hbrBackground);
    windowClass.hbrBackground = nullptr;
    if (error == ERROR_CLASS_ALREADY_EXISTS)
        return true; // another custom UI of the module registered it
    parentWindow = nullptr;
    throw static_cast<uint32_t>(error);
}

bool CTemplateCustomUI::Open(void* parent, int32_t top)
{
    Close();
    parentWindow = static_cast<HWND>(parent);
    if (!parentWindow)
        return false;
    // Without an editor there is nothing to show: no window is made.
    if (!editor)
        return false;

    childWindow = CreateWindowExA(0, kWindowClassName, kWindowTitle, WS_CHILD | WS_VISIBLE, 0, top,
                                  editorRect[2] - editorRect[0], editorRect[3] - editorRect[1],
                                  parentWindow, nullptr, nullptr, nullptr);
    if (!childWindow) {
        const DWORD error = GetLastError();
        parentWindow = nullptr;
        moduleInstance = nullptr;
        throw static_cast<uint32_t>(error);
    }
    ShowWindow(childWindow, SW_SHOWNORMAL);
    InvalidateRect(childWindow, nullptr, FALSE);
    UpdateWindow(childWindow);

    void* previous = process ? process->UsePlugInResourceFile() : nullptr;
    editor->open(childWindow);
    if (hosted)
        hosted->setFrameCallbackTarget(this);
    readFrameSize(&frameSize[0], &frameSize[1]);
    if (process)
        process->RestoreResourceFile(previous);
    // An editor may open in another size than the one it reported before
    // (the layout it opens in was chosen while it was closed); its size
    // event went nowhere, since this window takes its events only from now
    // on. The window and the host's view follow the size it opened in.
    const bool opened = frameSize[0] > 0 && frameSize[1] > 0;
    if (opened && (frameSize[0] != editorRect[2] - editorRect[0] || frameSize[1] != editorRect[3] - editorRect[1])) {
        SetWindowPos(childWindow, nullptr, 0, 0, frameSize[0], frameSize[1], SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (process)
            process->EditorSizeChanged();
    }
    return true;
}

bool CTemplateCustomUI::Close()
{
    if (!childWindow)
        return false;
    if (editor)
        editor->close();
    const BOOL destroyed = DestroyWindow(childWindow);
    childWindow = nullptr;
    return destroyed != FALSE;
}

int32_t CTemplateCustomUI::UpdateControlGraphic(int32_t, int32_t)
{
    // The editor follows parameter changes through the effect.
    return 0;
}

void CTemplateCustomUI::Idle()
{
    if (editor)
        editor->idle();
}

void CTemplateCustomUI::Draw(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (!editor)
        return;
    ERect area;
    area.top = static_cast<VstInt16>(top);
    area.left = static_cast<VstInt16>(left);
    area.bottom = static_cast<VstInt16>(bottom);
    area.right = static_cast<VstInt16>(right);
    editor->draw(&area);
}

void CTemplateCustomUI::GetRect(int16_t* left, int16_t* top, int16_t* right, int16_t* bottom)
{
    if (!editor)
        return;
    ERect* area = nullptr;
    if (!editor->getRect(&area) || !area)
        return;
    editorRect[0] = area->left;
    editorRect[1] = area->top;
    editorRect[2] = area->right;
    editorRect[3] = area->bottom;
    if (left)
        *left = area->left;
    if (top)
        *top = area->top;
    if (right)
        *right = area->right;
    if (bottom)
        *bottom = area->bottom;
}

void CTemplateCustomUI::HandleEvent(int32_t, int32_t, int32_t, int32_t) {}

void CTemplateCustomUI::HighlightControl(int32_t index, int16_t on, int16_t colour)
{
    // Host controls count from 1, editor tags from 0.
    if (hosted)
        hosted->setControlHighlight(index - 1, on, colour);
}

void CTemplateCustomUI::GetControlIndexAtPoint(int32_t x, int32_t y, int32_t* index)
{
    if (!index)
        return;
    *index = 0;
    if (!hosted)
        return;
    int32_t tag = 0;
    hosted->getTagAtPoint(x, y, tag);
    // Tag 0 (the bypass switch) is reported as none; the process drops
    // answers that name no host control.
    if (tag != 0)
        *index = tag + 1;
}

int32_t CTemplateCustomUI::frameCallback(int32_t event, int32_t)
{
    if (event != 1)
        return 0;
    int32_t width = 0;
    int32_t height = 0;
    readFrameSize(&width, &height);
    if (width == frameSize[0] && height == frameSize[1])
        return 0;
    frameSize[0] = width;
    frameSize[1] = height;
    // The child window takes the editor's new size, so no part of the frame
    // window inside it is clipped.
    if (childWindow)
        SetWindowPos(childWindow, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (process)
        process->EditorSizeChanged();
    return 0;
}

void CTemplateCustomUI::readFrameSize(int32_t* width, int32_t* height) const
{
    *width = 0;
    *height = 0;
    VSTGUI::CFrame* frame = editor ? editor->getFrame() : nullptr;
    if (!frame)
        return;
    VSTGUI::CRect size;
    frame->getViewSize(size);
    *width = static_cast<int32_t>(size.width());
    *height = static_cast<int32_t>(size.height());
}

void CTemplateCustomUI::detachFrameCallback()
{
    if (hosted && hosted->getFrameCallbackTarget() == this)
        hosted->setFrameCallbackTarget(nullptr);
}
