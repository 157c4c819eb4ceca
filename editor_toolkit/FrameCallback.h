#pragma once
// The callback through which an editor frame reports its events to whoever
// hosts the editor window.
//
// Events in use: 0 = a mouse button went down on a control, data = the
// control's tag (a non-zero answer claims the click, the frame then leaves
// it alone); 1 = the editor's size changed, data 0. Editor thread only.

#include <cstdint>

class iVSTFrameCallbackInterface
{
public:
    virtual ~iVSTFrameCallbackInterface() = default;
    /// Reports one frame event; 0 means not handled.
    virtual int32_t frameCallback(int32_t event, int32_t data) = 0;
};
