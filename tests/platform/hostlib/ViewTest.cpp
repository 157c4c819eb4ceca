// The process's view as the host drives it: made once per request and kept
// by the library, built from a description, attached to a port.
#include "TestPlugInFixture.h"

using Views = OpenModule;

// The size can be asked for before a view exists, because the plug-in answers it with a fixed
// rectangle. Drawing cannot, and gives -7304 until a view has been created.
TEST_F(Views, AreBuiltFromTheirDescriptionAndKeptByTheLibrary)
{
    PI_Process p = create(0);
    EXPECT_EQ(call<PI_DrawViewProc>(kPI_DrawView, p, nullptr), -7304) << "no view yet";
    Rect r = {};
    ASSERT_EQ(call<PI_GetViewRectProc>(kPI_GetViewRect, p, &r), 0);
    EXPECT_EQ(r.bottom, 100);
    EXPECT_EQ(r.right, 200);

    // The second round creates a view while one exists. A count of 1 afterwards shows that the
    // subviews did not pile up.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Local result that hides the fixture's process list of the same name.
        int32_t made = 0;
        ASSERT_EQ(call<PI_CreateViewProc>(kPI_CreateView, p, &made), 0);
        EXPECT_EQ(made, 1);
        PI_ViewState state;
        ASSERT_EQ(call<PI_GetViewStateProc>(kPI_GetViewState, p, &state), 0);
        EXPECT_EQ(state.hasView, 1);
        EXPECT_EQ(state.viewRect.bottom, 100);
        EXPECT_EQ(state.viewRect.right, 200);
        EXPECT_EQ(state.subviewCount, 1) << "a new view replaces the old one";
        EXPECT_EQ(state.subviewID, fourCC("TVid"));
        EXPECT_EQ(state.subviewRect.right, 200);
        EXPECT_EQ(state.subviewRect.bottom, 100);
    }
    EXPECT_EQ(call<PI_DrawViewProc>(kPI_DrawView, p, nullptr), 0);
}

TEST_F(Views, PortsAttachWithThePlugInResourcesCurrent)
{
    PI_Process p = create(0);
    int window = 0;
    // The window is known by its address alone, so any object will do.
    GrafPtr port = HostEnv_CreatePort(&window, -30, 0);
    EXPECT_EQ(DigiExt_GetPortOrigin(port).v, -30);
    EXPECT_EQ(DigiExt_GetPortWindow(port), &window);

    // The plug-in makes its own resource file current inside SetViewPort and puts back the earlier
    // one. Comparing before and after proves the second half.
    DigiExtResFile before = DigiExt_CurResFile();
    ASSERT_EQ(call<PI_SetViewPortProc>(kPI_SetViewPort, p, port), 0);
    PI_ViewState state;
    call<PI_GetViewStateProc>(kPI_GetViewState, p, &state);
    EXPECT_EQ(state.port, port);
    EXPECT_EQ(DigiExt_CurResFile(), before) << "the previous file is current again";
    EXPECT_EQ(HostEnv_ResFileOpens(), 1) << "the module's file, opened once";

    // A null port detaches the view. The calls after it must still work without one, and the port
    // can then be destroyed.
    ASSERT_EQ(call<PI_SetViewPortProc>(kPI_SetViewPort, p, nullptr), 0);
    call<PI_GetViewStateProc>(kPI_GetViewState, p, &state);
    EXPECT_EQ(state.port, nullptr);
    EXPECT_EQ(call<PI_IdleProc>(kPI_Idle, p), 0);
    int32_t index = -1;
    EXPECT_EQ(call<PI_GetControlIndexAtPointProc>(kPI_GetControlIndexAtPoint, p, (10 << 16) | 20, &index), 0);
    // The point packs 10 into the upper and 20 into the lower 16 bits. Controls count from 1, so 0
    // means none was hit.
    EXPECT_EQ(index, 0);
    EXPECT_EQ(call<PI_HighlightControlProc>(kPI_HighlightControl, p, 2, 1, 0), 0);
    HostEnv_DestroyPort(port);
}
