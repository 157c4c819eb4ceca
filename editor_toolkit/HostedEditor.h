#pragma once
// What the window that hosts an editor asks of it, beyond the effect
// interface's editor calls: where the frame reports its events, the host's
// control highlights, and which control lies at a point. The host adapter
// reaches an editor only through this interface (found beside the editor's
// AEffEditor base), so it needs no toolkit editor class; `VGEditor` mixes it
// in.
//
// Context: the host's user-interface thread.

#include <cstdint>

#include "editor_toolkit/FrameCallback.h"

class iHostedEditor
{
public:
    virtual ~iHostedEditor() = default;
    /// Where frame events go from now on (null: nowhere); not owned.
    virtual void setFrameCallbackTarget(iVSTFrameCallbackInterface* target) = 0;
    /// The current target of frame events, null when none.
    virtual iVSTFrameCallbackInterface* getFrameCallbackTarget() = 0;
    /// Shows (on != 0) or hides the host's highlight of colour index
    /// `colourIndex` on every control tagged `tag`.
    virtual void setControlHighlight(int32_t tag, int16_t on, int16_t colourIndex) = 0;
    /// The tag of the control at the frame point (x, y); `tag` is left as it
    /// is when no tagged control lies there.
    virtual void getTagAtPoint(int32_t x, int32_t y, int32_t& tag) = 0;
};
