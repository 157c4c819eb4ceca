#include "editor/PlugEd.h"

#include "editor_toolkit/WindowLayer.h"
#include "effect/Plug.h"

PlugEd::PlugEd(Plug* effect) : VGEditor(effect)
{
    wheelHookEnabled = useWheelHook;
}

Plug* PlugEd::getPlug() const
{
    // The only constructor takes a Plug, so the base's effect is one.
    return static_cast<Plug*>(effect);
}
