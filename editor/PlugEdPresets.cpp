// The preset box: the preset menu with the programs and the presets folder
// behind it, stepping through the programs and renaming them, and bank and
// preset files exported and imported through the file dialogs.
//
// The menu's top lists the programs that are not empty ("-"), in program
// order; its entry positions and the program numbers are translated both
// ways (programEntry). Below the separator come the presets folder's
// entries and then whatever was imported, each mirrored by one member of the
// preset tree. Loading a list as the programs renews only the program
// entries: the chosen menu, its siblings and the imported banks stay until
// the whole menu is rebuilt (at open and after a rename). The loaded list is
// remembered by where it lies in the tree, so a rebuild finds it again.

#include "editor/PlugEd.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "editor_toolkit/EditorResources.h"
#include "editor_toolkit/OptionMenus.h"
#include "effect/Plug.h"
#include "framework/JSON.h"
#include "framework/ParameterNames.h"
#include "vstcontrols.h"

using namespace VSTGUI;

namespace {

constexpr char kImportedBankName[] = "Imported Bank";
constexpr char kImportedPresetName[] = "Imported";
constexpr char kNoProgramName[] = "None";
// The chosen path of a file dialog is refused rather than cut when longer.
constexpr int32_t kDialogPathBytes = 4096;

const char* memberName(const JSONItem* member)
{
    return member->name ? member->name : "";
}

// Where the list `node` lies below `root`, top down: the member position and
// name at each level, through lists only. False when it is not there.
bool findPlace(const JSONItem* root, const JSONItem* node, const PresetListKinds& lists,
               std::vector<int32_t>& place, std::vector<std::string>& names)
{
    int32_t position = 0;
    for (const JSONItem* member = root ? root->child : nullptr; member; member = member->next, ++position) {
        if (!lists.count(member))
            continue;
        place.push_back(position);
        names.push_back(memberName(member));
        if (member == node || findPlace(member, node, lists, place, names))
            return true;
        place.pop_back();
        names.pop_back();
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// The menu and the tree

void PlugEd::rebuildPresetMenu()
{
    if (!presetMenu)
        return;
    // Imports lie after the folder's members and do not outlive the rebuild.
    const bool findAgain = loadedPresetList && !loadedListPlace.empty() &&
                           loadedListPlace.front() < scannedPresetMembers;
    presetMenu->removeAllEntry();
    jsonDelete(presetTree);
    presetLists.clear();
    loadedPresetList = nullptr;
    presetTree = jsonCreateObject();
    presetMenu->setNode(presetTree);

    programEntryCount = -1;  // no program entries and no separator yet
    refreshProgramEntries();
    scanPresetFolder(presetTree, presetMenu, this, getPresetsFolder(), &presetLists);
    scannedPresetMembers = jsonGetArraySize(presetTree);
    if (findAgain)
        findLoadedListAgain();
    else
        loadedListPlace.clear();

    presetMenu->setValue(-1.0f);
    presetMenu->setPresetName(kNoProgramName);
}

JSONItem* PlugEd::buildPresetTree(const char* folder)
{
    JSONItem* tree = jsonCreateObject();
    scanPresetFolder(tree, nullptr, this, folder ? folder : "");
    return tree;
}

void PlugEd::refreshProgramEntries()
{
    if (!presetMenu)
        return;
    for (int32_t i = 0; i <= programEntryCount; ++i)
        presetMenu->removeEntry(0);
    long at = 0;
    for (int32_t program = 0; program < kNumPrograms; ++program) {
        char name[sizeof(ProgramSlot::name)] = {};
        programEntry[program] = -1;
        if (!getPlug()->getProgramNameIndexed(0, program, name) || std::strcmp(name, kEmptyProgramName) == 0)
            continue;
        presetMenu->addEntry(name, at);
        programEntry[program] = static_cast<int32_t>(at++);
    }
    presetMenu->addEntry("-", at);
    programEntryCount = static_cast<int32_t>(at);
}

int32_t PlugEd::presetMenuEntryOf(int32_t program) const
{
    return programEntryCount >= 0 && program >= 0 && program < kNumPrograms ? programEntry[program] : -1;
}

void PlugEd::showCurrentProgram()
{
    if (!presetMenu)
        return;
    char name[sizeof(ProgramSlot::name)] = {};
    effect->getProgramName(name);
    presetMenu->selectNode(presetTree, presetMenuEntryOf(effect->getProgram()));
    presetMenu->setPresetName(name);
    presetMenu->setValue(-1.0f);
}

// ---------------------------------------------------------------------------
// Choosing

void PlugEd::selectPreset(JSONItem* list, int32_t index)
{
    if (!list)
        return;
    if (list == presetTree) {
        if (index < 0 || index >= kNumPrograms)
            return;
    } else {
        const auto kind = presetLists.find(list);
        if (kind == presetLists.end())
            return;
        // What becomes the programs: a bank's presets in the bank's order, a
        // folder's presets (never its sub-folders or banks) in menu order.
        std::vector<JSONItem*> presets;
        for (JSONItem* member = list->child; member; member = member->next)
            if (kind->second == PresetListKind::kBank || !presetLists.count(member))
                presets.push_back(member);
        const int32_t count = presets.size() < kNumPrograms ? static_cast<int32_t>(presets.size()) : kNumPrograms;
        if (index < 0 || index >= count)
            return;
        if (list != loadedPresetList) {
            Plug* plug = getPlug();
            for (int32_t j = 0; j < kNumPrograms; ++j) {
                if (j < count) {
                    plug->setProgramNameIndexed(memberName(presets[j]), j);
                    plug->readProgramJSON(presets[j], j);
                } else {
                    plug->setProgramNameIndexed(kEmptyProgramName, j);
                }
            }
            loadedPresetList = list;
            loadedListPlace.clear();
            loadedListNames.clear();
            if (!findPlace(presetTree, list, presetLists, loadedListPlace, loadedListNames))
                loadedListPlace.clear();
            refreshProgramEntries();
        }
    }
    effect->setProgram(index);
    showCurrentProgram();
    if (frame)
        frame->invalid();
}

void PlugEd::findLoadedListAgain()
{
    JSONItem* node = presetTree;
    for (size_t level = 0; node && level < loadedListPlace.size(); ++level) {
        node = jsonGetArrayItem(node, loadedListPlace[level]);
        if (!node || !presetLists.count(node) || loadedListNames[level] != memberName(node))
            node = nullptr;
    }
    loadedPresetList = node;
    if (!node)
        loadedListPlace.clear();
}

void PlugEd::presetChosen(CJSONMenu* menu)
{
    const long entry = menu->getCurrentIndex(true);
    if (entry < 0)
        return;
    if (menu == presetMenu) {
        if (entry < programEntryCount) {
            const int32_t* program = std::find(programEntry, programEntry + kNumPrograms, entry);
            if (program != programEntry + kNumPrograms)
                selectPreset(presetTree, static_cast<int32_t>(program - programEntry));
        } else if (entry > programEntryCount) {
            // A preset lying in the presets folder itself, or an imported one.
            JSONItem* member = jsonGetArrayItem(presetTree, static_cast<int>(entry - programEntryCount - 1));
            if (member && !presetLists.count(member))
                applyPresetToCurrentProgram(member, memberName(member));
        }
        return;
    }
    JSONItem* list = menu->getNode();
    const auto kind = presetLists.find(list);
    if (kind == presetLists.end())
        return;
    if (kind->second == PresetListKind::kBank) {
        const std::vector<int> order = bankMenuOrder(list);
        if (static_cast<size_t>(entry) < order.size())
            selectPreset(list, order[entry]);
    } else {
        selectPreset(list, static_cast<int32_t>(entry));  // a folder lists its presets first
    }
}

void PlugEd::applyPresetToCurrentProgram(JSONItem* preset, const char* name)
{
    Plug* plug = getPlug();
    const VstInt32 current = effect->getProgram();
    plug->setProgramNameIndexed(name, current);
    plug->readProgramJSON(preset, current);
    effect->setProgram(current);
    refreshProgramEntries();
    showCurrentProgram();
    if (frame)
        frame->invalid();
}

// ---------------------------------------------------------------------------
// Commands

void PlugEd::presetCommand(int32_t tag, CControl* control)
{
    switch (tag) {
    case kGUIPresetMenu:
        if (auto* menu = dynamic_cast<CJSONMenu*>(control))
            presetChosen(menu);
        return;
    case kGUISave:
    case kGUISavePreset:
        exportState(tag == kGUISavePreset);
        return;
    case kGUILoad:
        importBank();
        return;
    case kGUILoadPreset:
        importPreset();
        return;
    case kGUIPresetPrev:
    case kGUIPresetNext: {
        const VstInt32 current = effect->getProgram();
        if (tag == kGUIPresetPrev && current > 0)
            effect->setProgram(current - 1);
        else if (tag == kGUIPresetNext && current < kNumPrograms - 1)
            effect->setProgram(current + 1);
        showCurrentProgram();
        return;
    }
    case kGUIPresetName:
        if (auto* edit = dynamic_cast<CTextEdit*>(control)) {
            char text[256] = {};
            edit->getText(text);
            effect->setProgramName(text);
            rebuildPresetMenu();
            showCurrentProgram();
        }
        return;
    }
}

void PlugEd::exportState(bool preset)
{
    char path[kDialogPathBytes] = {};
    if (!selectFile(preset ? "~/Desktop/Vibrolune Preset.vli" : "~/Desktop/Vibrolune bank.vlb", path, frame,
                    false, "Choose destination filename", preset ? "vli" : "vlb", kDialogPathBytes))
        return;
    void* data = nullptr;
    const VstInt32 byteCount = effect->getChunk(&data, preset);
    if (!data || byteCount <= 0 || !writeStateFile(path, data, static_cast<size_t>(byteCount)))
        std::fprintf(stderr, "Could not write %s\n", path);
}

void PlugEd::importBank()
{
    char path[kDialogPathBytes] = {};
    if (!selectFile("~/Desktop", path, frame, true, "Select preset bank", "vlb", kDialogPathBytes))
        return;
    std::string text;
    if (readStateFile(path, text) != StateFileRead::kRead)
        return;
    JSONItem* parsed = jsonParse(text.c_str());
    CJSONMenu* subMenu = presetMenu ? newPresetListMenu(nullptr, this, CRect(0, 0, 10, 10)) : nullptr;
    JSONItem* bank = takeBankPresets(parsed, subMenu);
    jsonDelete(parsed);
    if (!presetTree)
        presetTree = jsonCreateObject();
    if (!bank || !presetTree) {
        jsonDelete(bank);
        if (subMenu)
            subMenu->forget();
        return;
    }
    presetLists[bank] = PresetListKind::kBank;
    jsonAddItemToObject(presetTree, kImportedBankName, bank);
    if (subMenu) {
        subMenu->setNode(bank);
        presetMenu->addEntry(subMenu, kImportedBankName);
        subMenu->forget();
    }
    selectPreset(bank, 0);
}

void PlugEd::importPreset()
{
    char path[kDialogPathBytes] = {};
    if (!selectFile("~/Desktop", path, frame, true, "Select preset file", "vli", kDialogPathBytes))
        return;
    std::string text;
    if (readStateFile(path, text) != StateFileRead::kRead)
        return;
    JSONItem* preset = parsePresetJSON(text);
    if (!preset)
        return;
    const JSONItem* name = jsonGetObjectItem(preset, "name");
    const std::string title =
        name && name->type == kJSONString && name->stringValue ? name->stringValue : kImportedPresetName;
    if (!presetTree)
        presetTree = jsonCreateObject();
    if (!presetTree) {
        jsonDelete(preset);
        return;
    }
    jsonAddItemToObject(presetTree, title.c_str(), preset);
    if (presetMenu)
        presetMenu->addEntry(title.c_str());
    applyPresetToCurrentProgram(preset, title.c_str());
}
