// The entries of the menus in the module's layout document (the "ui"/"xml"
// resource its editor is built from), by the name in each menu's tag: where
// a host finds the names of a list parameter's values ("Sync Fwd New", ...,
// "M+S") without a copy of its own.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace vltool {

/// Menu entries by tag name, parsed from a layout document: every element
/// whose name holds "Menu" and that has a tag and a "txt" or "text"
/// attribute (entries separated by the two characters \n, as the editor
/// splits them). A menu tagged with an editor command kGUI<Name> stands also
/// for the parameter k<Name> that the command sets (kGUIStereoMode for
/// kStereoMode), unless a menu carries that name itself.
std::map<std::string, std::vector<std::string>> menusOfLayout(const std::string& layout);

/// The menus of the layout resource of the loaded module; empty when it has
/// none or it does not parse.
std::map<std::string, std::vector<std::string>> moduleMenus();

} // namespace vltool
