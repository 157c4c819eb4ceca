/*
 * Turns a layout document into a map from menu tags to lists of entries. The tree is walked once
 * into two maps, one for plain tags and one for names derived from command tags, and the second is
 * merged in last so that a plain tag wins wherever it stands.
 */
#include "simhost/tool/LayoutMenus.h"

#include "editor_toolkit/LayoutAttributes.h"
#include "editor_toolkit/XmlReader.h"

#include <windows.h>

#include <cstring>

namespace vltool {

namespace {

const char* attribute(const XmlNode& node, const char* name)
{
    return findLayoutAttribute(node.attributes, name);
}

std::vector<std::string> entriesOf(const char* text)
{
    std::vector<std::string> entries;
    const std::string t = text;
    // Splits at a backslash followed by the letter n, not at a line feed, hence the step of 2.
    // Empty text gives one empty entry.
    for (size_t from = 0;;) {
        const size_t separator = t.find("\\n", from);
        entries.push_back(t.substr(from, separator == std::string::npos ? std::string::npos : separator - from));
        if (separator == std::string::npos)
            return entries;
        from = separator + 2;
    }
}

void collect(const XmlNode* node, std::map<std::string, std::vector<std::string>>& menus,
             std::map<std::string, std::vector<std::string>>& commandMenus)
{
    // Siblings are followed in this loop and children by recursion. emplace keeps the first menu
    // of a given name.
    for (; node; node = node->ordered) {
        const char* tag = attribute(*node, "tag");
        const char* text = attribute(*node, "txt");
        if (!text)
            text = attribute(*node, "text");
        if (node->name && std::strstr(node->name, "Menu") && tag && text) {
            const std::string name = tag;
            if (name.rfind("kGUI", 0) == 0)
                commandMenus.emplace("k" + name.substr(4), entriesOf(text));
            else
                menus.emplace(name, entriesOf(text));
        }
        collect(node->child, menus, commandMenus);
    }
}

} // namespace

std::map<std::string, std::vector<std::string>> menusOfLayout(const std::string& layout)
{
    std::map<std::string, std::vector<std::string>> menus, commandMenus;
    // The copy outlives the tree. entriesOf makes strings of its own, so freeing the tree leaves
    // the maps intact.
    std::vector<char> text(layout.begin(), layout.end());
    if (text.empty())
        return menus;
    // What parses is used, as the editor builds what parses.
    XmlRoot* root = parseXmlText(text.data(), text.size());
    collect(root, menus, commandMenus);
    freeXmlTree(root);
    for (auto& [name, entries] : commandMenus)
        menus.emplace(name, std::move(entries));
    return menus;
}

std::map<std::string, std::vector<std::string>> moduleMenus()
{
    // The module's resources, as a host reads them from the plug-in file:
    // the Windows layer serves one resource table to the whole process.
    HRSRC found = FindResourceA(nullptr, "ui", "xml");
    const void* data = found ? LockResource(LoadResource(nullptr, found)) : nullptr;
    if (!data)
        return {};
    // The length comes from the resource table, as resource data need not end in a zero byte.
    return menusOfLayout(std::string(static_cast<const char*>(data), SizeofResource(nullptr, found)));
}

} // namespace vltool
