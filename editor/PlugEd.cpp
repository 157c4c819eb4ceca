#include "editor/PlugEd.h"

#include "effect/Plug.h"

PlugEd::PlugEd(Plug* effect) : VGEditor(effect) {}

Plug* PlugEd::getPlug() const
{
    // The only constructor takes a Plug, so the base's effect is one.
    return static_cast<Plug*>(effect);
}
