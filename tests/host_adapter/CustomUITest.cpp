// The editor's window in the host's window: the custom UI made with the first
// view or rectangle request, the shared window class, the child window in the
// host window's port, idle, size changes, highlights and hit tests. A small
// editor stands in for the product's editor: the effect interface's GUI
// editor with the host-facing calls and nothing of the toolkit's editor, as
// that is all the adapter may rely on.
#include "HostEnv.h"
#include "effect/Plug.h"
#include "host_adapter/TemplateCustomUI.h"
#include "host_adapter/TemplateNoUIView.h"
#include "host_adapter/TemplateProcess.h"
#include "aeffguieditor.h"
#include "editor_toolkit/HostedEditor.h"
#include "winhost.h"
#include "winhost_ui.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int16_t kWidth = 776;
constexpr int16_t kHeight = 675;

// An editor over a bare frame: records what the custom UI asks of it.
class TestEditor : public AEffGUIEditor, public iHostedEditor {
public:
    // The base class takes the effect, and the effect owns the editor from then on. The rectangle
    // is set here and not in open, because the custom UI asks for it before any window exists.
    explicit TestEditor(AudioEffect* effect) : AEffGUIEditor(effect)
    {
        rect.top = 0;
        rect.left = 0;
        rect.right = kWidth;
        rect.bottom = kHeight;
    }

    bool open(void* parent) override
    {
        systemWindow = parent;
        // One entry per open, so tests can tell both how often the editor was opened and in which
        // window.
        openedIn.push_back(static_cast<HWND>(parent));
        // Allocated on each open and deleted in close, so the two calls have to come in pairs.
        frame = new VSTGUI::CFrame(VSTGUI::CRect(0, 0, rect.right, rect.bottom), parent, this);
        return true;
    }
    void close() override
    {
        ++closes;
        delete frame;
        // The null pointer is what getFrame reports after a detach, and it makes resize leave the
        // frame alone while the editor is closed.
        frame = nullptr;
        systemWindow = nullptr;
    }
    void idle() override
    {
        ++idles;
        AEffGUIEditor::idle();
    }
    void draw(ERect* area) override
    {
        // The rectangle is copied because the caller's may be gone by the time a test looks at it.
        if (area)
            drawn.push_back(*area);
    }
    void getTagAtPoint(int32_t x, int32_t y, int32_t& tag) override
    {
        askedX = x;
        askedY = y;
        // The answer is whatever the test put into tagHere; the point is only recorded, so the
        // mapping of tags and the unpacking of coordinates can be checked apart.
        tag = tagHere;
    }
    void setControlHighlight(int32_t tag, int16_t on, int16_t colour) override
    {
        highlighted.push_back({tag, on, colour});
    }
    // The target is how the editor reaches the custom UI. It is null as long as nobody has set it,
    // and resize checks for that.
    void setFrameCallbackTarget(iVSTFrameCallbackInterface* target) override { frameTarget = target; }
    iVSTFrameCallbackInterface* getFrameCallbackTarget() override { return frameTarget; }

    // The editor changes its layout: new rectangle and frame, then event 1.
    void resize(int16_t width, int16_t height)
    {
        // The rectangle and the frame change before the callback goes out, since the receiver
        // reads the new size from the editor during that call.
        rect.right = width;
        rect.bottom = height;
        if (frame)
            frame->setSize(width, height);
        if (frameTarget)
            frameTarget->frameCallback(1, 0);
    }

    struct Highlight {
        int32_t tag;
        int16_t on;
        int16_t colour;
    };
    std::vector<HWND> openedIn;
    std::vector<ERect> drawn;
    std::vector<Highlight> highlighted;
    int closes = 0;
    int idles = 0;
    int32_t tagHere = -1;
    int32_t askedX = 0;
    int32_t askedY = 0;
    iVSTFrameCallbackInterface* frameTarget = nullptr;
};

bool classRegistered()
{
    WNDCLASSEXA record = {};
    // The lookup succeeds only while the class exists, which makes it a probe for whether some
    // custom UI still holds the registration.
    return GetClassInfoExA(nullptr, "TemplateLocal", &record) != FALSE;
}

std::string windowTitle(HWND window)
{
    char text[64] = {};
    GetWindowTextA(window, text, sizeof(text));
    return text;
}

RECT clientRect(HWND window)
{
    RECT r = {};
    GetClientRect(window, &r);
    return r;
}

// The child window's position in its parent.
POINT positionInParent(HWND window)
{
    RECT r = {};
    // GetWindowRect answers in screen coordinates; ScreenToClient brings the corner into the
    // parent's client area, where the port offset applies.
    GetWindowRect(window, &r);
    POINT p = {r.left, r.top};
    ScreenToClient(GetParent(window), &p);
    return p;
}

// A process as the library sets one up for the host, with or without the
// test editor, and a host window to show it in.
struct Instance {
    // Without an editor the effect has nothing to show, and the last argument lets a test check
    // that the custom UI copes with that.
    explicit Instance(bool withEditor = true) : type(FourCharCode("Test"))
    {
        type.DefineStemFormats(2, 2);
        process = std::make_unique<CTemplateNoUIProcessRTAS>();
        process->SetUpProcess(&type, 44100, 0x1234u);
        process->InitEffect();
        if (withEditor)
            editor = new TestEditor(process->getEffect()); // owned by the effect
    }
    ~Instance()
    {
        // The process was handed these ports and may still have a window open in one, so it goes
        // before they are destroyed.
        process.reset();
        for (GrafPtr port : ports)
            HostEnv_DestroyPort(port);
    }
    GrafPtr port(HWND window, int16_t v = 0, int16_t h = 0)
    {
        // Each port is remembered and lives until the instance is destroyed, so a test can attach
        // several in turn without freeing any.
        ports.push_back(HostEnv_CreatePort(window, v, h));
        return ports.back();
    }

    CEffectTypeRTAS type;
    std::unique_ptr<CTemplateNoUIProcessRTAS> process;
    TestEditor* editor = nullptr;
    std::vector<GrafPtr> ports;
};

class CustomUITest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static const bool isolated = (w32::useMemoryRegistry(), w32::useVirtualClock(), true);
        (void)isolated;
        HostEnv_Reset();
        group = std::make_unique<CEffectGroup>();
        // Views are created by class name through the plug-in group. Without this entry CreateView
        // returns null, which the two failure tests at the end make use of.
        group->RegisterViewCreator("NoUIView", createNoUIView);
        SetPlugInGroup(group.get());

        WNDCLASSEXA host = {};
        host.cbSize = sizeof(host);
        host.lpfnWndProc = DefWindowProcA;
        host.lpszClassName = "TestHostWindow";
        RegisterClassExA(&host);
        // Larger than the 776 by 675 editor, and without children, so any child found later was
        // made by the custom UI.
        hostWindow = CreateWindowExA(0, "TestHostWindow", "host", WS_VISIBLE, 0, 0, 1000, 800, nullptr,
                                     nullptr, nullptr, nullptr);
        ASSERT_NE(hostWindow, nullptr);
    }
    void TearDown() override
    {
        // The global group pointer is cleared before the group itself goes, so it does not point
        // to a deleted object.
        SetPlugInGroup(nullptr);
        group.reset();
        // Clears the windows and classes left over, among them the host class that the next SetUp
        // registers again.
        w32::resetWindowing();
    }

    // The one child window of the host window, or null.
    HWND child() const { return w32::childCount(hostWindow) == 1 ? w32::childAt(hostWindow, 0) : nullptr; }

    std::unique_ptr<CEffectGroup> group;
    HWND hostWindow = nullptr;
};

TEST_F(CustomUITest, ViewRectBeforeAnyViewMakesTheCustomUIAndAnswersTheEditorRect)
{
    Instance a;
    EXPECT_FALSE(classRegistered());
    // Starts at -1 so that the zeros for top and left prove that the call wrote them.
    Rect r = {-1, -1, -1, -1};
    EXPECT_EQ(a.process->GetViewRect(&r), 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.bottom, kHeight);
    EXPECT_EQ(r.right, kWidth);
    EXPECT_TRUE(classRegistered());
    EXPECT_EQ(w32::childCount(hostWindow), 0u); // no window before a port
}

TEST_F(CustomUITest, CreateViewBuildsANoUIViewDrawingThroughTheEditor)
{
    Instance a;
    std::unique_ptr<CPlugInView> made(a.process->CreateView());
    auto* container = dynamic_cast<CNoResourceView*>(made.get());
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(container->GetNumSubviews(), 1);
    auto* view = dynamic_cast<CTemplateNoUIView*>(container->GetSubview(0));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(classRegistered());

    // Four different numbers, so an exchanged pair of fields between the host's rectangle and the
    // editor's would be noticed.
    Rect area = {10, 20, 30, 40}; // top, left, bottom, right
    view->DrawRect(&area);
    ASSERT_EQ(a.editor->drawn.size(), 1u);
    EXPECT_EQ(a.editor->drawn[0].top, 10);
    EXPECT_EQ(a.editor->drawn[0].left, 20);
    EXPECT_EQ(a.editor->drawn[0].bottom, 30);
    EXPECT_EQ(a.editor->drawn[0].right, 40);
}

TEST_F(CustomUITest, TheClassIsRegisteredOnceAndUnregisteredWithTheLastCustomUI)
{
    // Not zero, as SetUp has already registered the host window's class; the checks below compare
    // with this count.
    const size_t before = w32::classCount();
    auto a = std::make_unique<Instance>();
    auto b = std::make_unique<Instance>();
    Rect r = {};
    a->process->GetViewRect(&r);
    b->process->GetViewRect(&r); // meets the class already registered
    EXPECT_EQ(w32::classCount(), before + 1);

    // The first custom UI goes while the second still needs the class.
    a.reset();
    EXPECT_TRUE(classRegistered());
    // Opening a window for the second instance proves that the class is still usable, not merely
    // still listed.
    b->process->SetViewPort(b->port(hostWindow));
    ASSERT_NE(child(), nullptr);
    EXPECT_EQ(w32::windowClassName(child()), "TemplateLocal");

    // The last one goes with its window open: window and class both go.
    b.reset();
    EXPECT_EQ(w32::childCount(hostWindow), 0u);
    EXPECT_FALSE(classRegistered());
    EXPECT_EQ(w32::classCount(), before);

    // A later instance registers it again.
    Instance c;
    c.process->GetViewRect(&r);
    EXPECT_TRUE(classRegistered());
}

TEST_F(CustomUITest, AttachingAPortOpensTheEditorInAChildWindowAtThePortOffset)
{
    struct Case {
        int16_t v, h;
        int32_t top;
    };
    // The window goes down by -v when v is negative and h is not positive, otherwise it stays at
    // the top: v = -30 gives 30 with h = 0 or -4, but 0 with h = 5, and v = 12 gives 0. The
    // horizontal position is 0 in every case.
    const Case cases[] = {{0, 0, 0}, {-30, 0, 30}, {-30, 5, 0}, {-30, -4, 30}, {12, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.v) + "," + std::to_string(c.h));
        Instance a;
        std::unique_ptr<CPlugInView> made(a.process->CreateView());
        auto* view = static_cast<CNoResourceView*>(made.get())->GetSubview(0);
        // Hidden first, so that being visible later can only come from attaching the port.
        view->SetVisible(0);
        a.process->SetViewPort(a.port(hostWindow, c.v, c.h));

        HWND window = child();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(w32::windowClassName(window), "TemplateLocal");
        EXPECT_EQ(windowTitle(window), "TemplateCustomUI");
        const auto style = static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE));
        EXPECT_EQ(style & (WS_CHILD | WS_VISIBLE), WS_CHILD | WS_VISIBLE);
        EXPECT_EQ(positionInParent(window).x, 0);
        EXPECT_EQ(positionInParent(window).y, c.top);
        EXPECT_EQ(clientRect(window).right, kWidth);
        EXPECT_EQ(clientRect(window).bottom, kHeight);

        ASSERT_EQ(a.editor->openedIn.size(), 1u);
        EXPECT_EQ(a.editor->openedIn[0], window);
        ASSERT_NE(a.editor->getFrame(), nullptr);
        EXPECT_TRUE(view->IsVisible());
        // The whole editor is drawn once attached.
        ASSERT_FALSE(a.editor->drawn.empty());
        EXPECT_EQ(a.editor->drawn.back().bottom, kHeight);
        EXPECT_EQ(a.editor->drawn.back().right, kWidth);
    }
}

TEST_F(CustomUITest, AttachingAgainMovesTheEditorToTheNewWindow)
{
    Instance a;
    std::unique_ptr<CPlugInView> made(a.process->CreateView());
    a.process->SetViewPort(a.port(hostWindow));
    HWND first = child();
    ASSERT_NE(first, nullptr);
    // The other offset makes this a different port on the same host window. The old child must go
    // and the editor must be closed once before the counts below fit.
    a.process->SetViewPort(a.port(hostWindow, -10, 0));
    HWND second = child(); // exactly one child: the first one went
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(IsWindow(first));
    ASSERT_EQ(a.editor->openedIn.size(), 2u);
    EXPECT_EQ(a.editor->openedIn[1], second);
    EXPECT_EQ(a.editor->closes, 1);
}

TEST_F(CustomUITest, AWindowThatCannotBeMadeThrowsItsErrorCodeAndLeavesNoEditorOpen)
{
    Instance a;
    std::unique_ptr<CPlugInView> made(a.process->CreateView());
    HWND gone = CreateWindowExA(0, "TestHostWindow", "gone", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                nullptr);
    // The handle is now stale, so creating a child in it fails with an invalid window handle.
    DestroyWindow(gone);
    GrafPtr stale = a.port(gone);
    try {
        a.process->SetViewPort(stale);
        ADD_FAILURE() << "no error thrown";
    } catch (uint32_t code) {
        EXPECT_EQ(code, static_cast<uint32_t>(ERROR_INVALID_WINDOW_HANDLE));
    }
    // The editor must not be opened before the window exists; otherwise it would hold a parent
    // that was never made, and the next attach would start with an editor already open.
    EXPECT_TRUE(a.editor->openedIn.empty());

    // The next port opens the editor as usual.
    a.process->SetViewPort(a.port(hostWindow));
    ASSERT_NE(child(), nullptr);
    EXPECT_EQ(a.editor->openedIn.size(), 1u);
}

TEST_F(CustomUITest, IdleReachesTheEditor)
{
    Instance a;
    a.process->Idle(); // no custom UI yet: nothing to reach
    EXPECT_EQ(a.editor->idles, 0);
    std::unique_ptr<CPlugInView> made(a.process->CreateView());
    a.process->SetViewPort(a.port(hostWindow));
    a.process->Idle();
    a.process->Idle();
    EXPECT_EQ(a.editor->idles, 2);
}

TEST_F(CustomUITest, ASizeChangeSendsTheTokenAndResizesChildAndViews)
{
    Instance a;
    std::unique_ptr<CPlugInView> made(a.process->CreateView());
    CPlugInView* view = static_cast<CNoResourceView*>(made.get())->GetSubview(0);
    a.process->SetViewPort(a.port(hostWindow, -20, 0));
    HWND window = child();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(HostEnv_TokenCount(), 0);

    // The callback does go out here, but the size is compared with the old one first, so the host
    // is not bothered with a change that is none.
    a.editor->resize(kWidth, kHeight); // unchanged size: nothing to tell
    EXPECT_EQ(HostEnv_TokenCount(), 0);

    a.editor->resize(kWidth, 575);
    ASSERT_EQ(HostEnv_TokenCount(), 1);
    unsigned char token[64] = {};
    // Nine 32-bit words take 36 bytes and the 16-bit length after them makes 38. The length counts
    // itself, and the words are copied out because a byte buffer need not be aligned for them.
    ASSERT_EQ(HostEnv_GetToken(0, token, sizeof(token)), 38);
    uint32_t words[9];
    std::memcpy(words, token, sizeof(words));
    // 0x1234 is the host reference given to SetUpProcess in Instance; it appears as word 0 and
    // again as word 5.
    const uint32_t expected[9] = {0x1234u,     0x53455456u, 0x574E5253u, 0x4447444Eu, 0x50726F63u,
                                  0x1234u,     0u,          0u,          0u};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(words[i], expected[i]) << "word " << i;
    int16_t length = 0;
    std::memcpy(&length, token + 36, sizeof(length));
    EXPECT_EQ(length, 38);

    // The child window follows the editor and keeps its place.
    EXPECT_EQ(clientRect(window).right, kWidth);
    EXPECT_EQ(clientRect(window).bottom, 575);
    // The port offset of -20 put the window at 20, and a new size must not move it back to the
    // top.
    EXPECT_EQ(positionInParent(window).y, 20);
    EXPECT_EQ(view->GetRect().bottom, 575);
    EXPECT_EQ(view->GetRect().right, kWidth);
    Rect r = {};
    a.process->GetViewRect(&r);
    EXPECT_EQ(r.bottom, 575);

    // Growing back is a change as well, so a second token goes out.
    a.editor->resize(kWidth, kHeight);
    EXPECT_EQ(HostEnv_TokenCount(), 2);
    EXPECT_EQ(clientRect(window).bottom, kHeight);
}

TEST_F(CustomUITest, DetachingClosesTheEditorAndDestroysTheWindow)
{
    Instance a;
    std::unique_ptr<CPlugInView> made(a.process->CreateView());
    CPlugInView* view = static_cast<CNoResourceView*>(made.get())->GetSubview(0);
    a.process->SetViewPort(a.port(hostWindow));
    HWND window = child();
    ASSERT_NE(window, nullptr);

    a.process->SetViewPort(nullptr);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(w32::childCount(hostWindow), 0u);
    EXPECT_EQ(a.editor->closes, 1);
    EXPECT_EQ(a.editor->getFrame(), nullptr);
    // Attaching makes the view visible and detaching hides it again, so the view follows the
    // editor's state.
    EXPECT_FALSE(view->IsVisible());
    EXPECT_TRUE(classRegistered()); // the custom UI lives on with the process

    // Detaching again changes nothing; attaching opens the editor again.
    a.process->SetViewPort(nullptr);
    EXPECT_EQ(a.editor->closes, 1);
    a.process->SetViewPort(a.port(hostWindow));
    EXPECT_NE(child(), nullptr);
    EXPECT_EQ(a.editor->openedIn.size(), 2u);
}

TEST_F(CustomUITest, HitTestsNameOnlyRealControls)
{
    Instance a;
    Rect r = {};
    a.process->GetViewRect(&r);
    const int32_t parameters = a.process->getEffect()->getAeffect()->numParams;
    struct Case {
        int32_t tag;
        int32_t index;
    };
    // A tag from 1 to numParams - 1 gives the control one above it. Tag 0 and the tags from
    // numParams upwards answer 0, just like -1, which stands for no control under the point.
    const Case cases[] = {{-1, 0},  {0, 0},    {1, 2},    {parameters - 1, parameters},
                          {parameters, 0},      {500, 0}, {1000, 0}, {1007, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        a.editor->tagHere = c.tag;
        // A value that no case expects, so an index left unwritten fails. The call itself returns
        // 0 whether or not a control was found.
        int32_t index = -99;
        EXPECT_EQ(a.process->GetControlIndexAtPoint((10 << 16) | 20, &index), 0);
        EXPECT_EQ(index, c.index);
    }

    // x in the high half, y in the low half, each signed.
    struct Point {
        uint32_t packed;
        int32_t x, y;
    };
    // In 0x0007FFFE the low half is -2 and must not take anything from the high half, which stays
    // 7. In 0xFFFD0005 the high half must keep its sign and give -3.
    const Point points[] = {{0x000A0014u, 10, 20}, {0xFFFD0005u, -3, 5}, {0x0007FFFEu, 7, -2}};
    for (const Point& p : points) {
        int32_t index = 0;
        a.process->GetControlIndexAtPoint(static_cast<int32_t>(p.packed), &index);
        EXPECT_EQ(a.editor->askedX, p.x);
        EXPECT_EQ(a.editor->askedY, p.y);
    }
}

TEST_F(CustomUITest, HighlightsGoToTheEditorTagOfTheControl)
{
    Instance a;
    // A highlight does not create the custom UI, unlike a rectangle or view request, and it is not
    // kept for later: after GetViewRect the list holds just the one sent afterwards.
    EXPECT_EQ(a.process->HighlightControl(3, 1, 2), 0); // no custom UI yet: dropped
    EXPECT_TRUE(a.editor->highlighted.empty());
    Rect r = {};
    a.process->GetViewRect(&r);
    EXPECT_EQ(a.process->HighlightControl(3, 1, 2), 0);
    ASSERT_EQ(a.editor->highlighted.size(), 1u);
    // Control 3 is tag 2, as controls count from 1 and tags from 0; the state and the colour pass
    // through unchanged.
    EXPECT_EQ(a.editor->highlighted[0].tag, 2);
    EXPECT_EQ(a.editor->highlighted[0].on, 1);
    EXPECT_EQ(a.editor->highlighted[0].colour, 2);
}

TEST_F(CustomUITest, WithoutAnEditorNothingIsShownAndNothingBreaks)
{
    Instance a(false);
    Rect r = {-1, -1, -1, -1};
    // An empty rectangle is still written over the -1 values, so the host does not go on with
    // whatever its own variable held.
    a.process->GetViewRect(&r);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.bottom, 0);
    EXPECT_EQ(r.right, 0);
    std::unique_ptr<CPlugInView> made(a.process->CreateView());
    ASSERT_NE(made, nullptr);
    // Attaching a valid port makes no window here, so the later calls run with neither an editor
    // nor a child window.
    a.process->SetViewPort(a.port(hostWindow));
    EXPECT_EQ(w32::childCount(hostWindow), 0u);
    a.process->Idle();
    Rect area = {0, 0, 10, 10};
    made->DrawRect(&area);
    int32_t index = -1;
    a.process->GetControlIndexAtPoint(0, &index);
    EXPECT_EQ(index, 0);
    a.process->HighlightControl(2, 1, 1);
    a.process->SetViewPort(nullptr);
}

TEST_F(CustomUITest, AFailedCreateViewKeepsTheCustomUIItDidNotMake)
{
    Instance a;
    std::unique_ptr<CPlugInView> first(a.process->CreateView());
    a.process->SetViewPort(a.port(hostWindow));
    HWND window = child();
    ASSERT_NE(window, nullptr);

    // Without the view class the next view cannot be built.
    CEffectGroup withoutViews;
    SetPlugInGroup(&withoutViews);
    // The custom UI was made by the first CreateView, so this failure may only give up what it
    // made itself. Deleting the custom UI would take the open window and the first view's drawing
    // with it.
    EXPECT_EQ(a.process->CreateView(), nullptr);
    SetPlugInGroup(group.get());

    // The open editor and the first view still work through the custom UI.
    EXPECT_TRUE(IsWindow(window));
    Rect area = {1, 2, 3, 4};
    static_cast<CNoResourceView*>(first.get())->GetSubview(0)->DrawRect(&area);
    EXPECT_EQ(a.editor->drawn.back().bottom, 3);
    // The token and the resized child show that the editor's callback target is still in place
    // after the failure.
    a.editor->resize(kWidth, 600);
    EXPECT_EQ(HostEnv_TokenCount(), 1);
    EXPECT_EQ(clientRect(window).bottom, 600);
}

TEST_F(CustomUITest, AFailedCreateViewDeletesTheCustomUIItMade)
{
    CEffectGroup withoutViews; // knows no view class
    // Replaces the group from SetUp, so the very first CreateView of this instance fails after it
    // has made a custom UI.
    SetPlugInGroup(&withoutViews);
    {
        Instance a;
        EXPECT_EQ(a.process->CreateView(), nullptr);
        EXPECT_FALSE(classRegistered()); // the custom UI made there is gone again
        Rect r = {};
        // A rectangle request needs no view class, so it succeeds under the same group that made
        // CreateView fail.
        a.process->GetViewRect(&r); // and is made anew on request
        EXPECT_EQ(r.right, kWidth);
        EXPECT_TRUE(classRegistered());
    }
    // The inner block has ended the instance, and with it the last custom UI, so the class must be
    // gone here.
    EXPECT_FALSE(classRegistered());
}

} // namespace
