// The module the host loads: the host adapter and the host library linked
// together with the effect and its editor; its only exports are the four
// entry points of exports.map.
#include "editor/PlugEdFactory.h"

namespace {

// Every effect the module makes builds the product's editor: the factory is
// installed while the module loads, before the host can open it.
const bool editorInstalled = (installPlugEditorFactory(), true);

} // namespace
