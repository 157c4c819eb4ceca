// The preset menu of the open layout and the tree of programs and preset
// files behind it. The menu lists no entries yet: it shows the current
// program's name, which `programChanged` keeps up to date.

#include "editor/PlugEd.h"

void PlugEd::rebuildPresetMenu() {}

void PlugEd::buildPresetTree() {}

void PlugEd::presetCommand(int32_t, VSTGUI::CControl*) {}
