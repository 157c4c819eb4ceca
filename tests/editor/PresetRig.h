// The preset browser over a live effect: the editor opened without a window
// on a presets folder the test fills, with the popup menus and the file
// dialogs answered by the test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "LayoutRig.h"
#include "cfileselector.h"
#include "editor/PresetFolder.h"
#include "editor_toolkit/OptionMenus.h"
#include "framework/ParameterNames.h"
#include "vstcontrols.h"
#include "winhost.h"
#include "winpath.h"

namespace preset_test {

/// The presets folder on this file system, made when missing.
inline std::string presetsFolder()
{
    const std::string folder = w32::mapPath(getPresetsFolder().c_str());
    std::filesystem::create_directories(folder);
    return folder;
}

inline void writeFile(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/// A preset's JSON text: its name (none when null) and its kPitchShift.
inline std::string presetJSON(const char* name, float pitch)
{
    std::string text = "{\"parameters\": {\"kPitchShift\": " + std::to_string(pitch) + "}";
    if (name)
        text += ", \"name\": \"" + std::string(name) + "\"";
    return text + "}";
}

/// A plain bank file (JSON text and its NUL) of these presets.
inline std::string bankFile(const std::vector<std::pair<const char*, float>>& presets)
{
    std::string text = "{\"presets\": [";
    for (size_t i = 0; i < presets.size(); ++i)
        text += (i ? ", " : "") + presetJSON(presets[i].first, presets[i].second);
    return text + "]}" + std::string(1, '\0');
}

/// A plain preset file (JSON text and its NUL).
inline std::string presetFile(const char* name, float pitch)
{
    return presetJSON(name, pitch) + std::string(1, '\0');
}

/// The entry titles of a menu, a separator as "-".
inline std::vector<std::string> titles(const VSTGUI::COptionMenu* menu)
{
    std::vector<std::string> out;
    for (long i = 0; menu && i < menu->getNbEntries(); ++i)
        out.push_back(menu->getEntry(i)->getTitle());
    return out;
}

/// The checked entry of a menu, -1 for none.
inline long checkedEntry(const VSTGUI::COptionMenu* menu)
{
    for (long i = 0; i < menu->getNbEntries(); ++i)
        if (menu->isCheckEntry(i))
            return i;
    return -1;
}

/// What a file dialog was asked, and what it answers.
struct DialogLog {
    struct Request {
        bool load;
        std::string title, initialPath, extension;
    };
    std::vector<Request> requests;
    std::string answer;  ///< empty: cancel
};

/// The editor open on the effect, the presets folder as the test left it.
struct BrowserRig : layout_test::LayoutRig {
    BrowserRig()
    {
        w32::useVirtualClock(0);
        editor->open(nullptr);
        VSTGUI::setFileSelectorHandler([this](const VstFileSelect& asked, std::string& path) {
            dialogs.requests.push_back({asked.command == kVstFileLoad, asked.title,
                                        asked.initialPath ? asked.initialPath : "",
                                        asked.fileTypes ? asked.fileTypes[0].dosType : ""});
            path = dialogs.answer;
            return !path.empty();
        });
    }
    ~BrowserRig()
    {
        VSTGUI::setPopupHandler(nullptr);
        VSTGUI::setFileSelectorHandler(nullptr);
    }

    CPresetMenu* menu() const { return editor->presetMenu; }
    /// The sub-menu at entry `entry` of `parent` (the preset menu by default).
    VSTGUI::COptionMenu* subMenu(long entry, VSTGUI::COptionMenu* parent = nullptr) const
    {
        return (parent ? parent : menu())->getSubMenu(entry);
    }

    /// The first sub-menu titled `title` of `parent` (the preset menu by default).
    VSTGUI::COptionMenu* subMenuTitled(const char* title, VSTGUI::COptionMenu* parent = nullptr) const
    {
        VSTGUI::COptionMenu* in = parent ? parent : menu();
        for (long i = 0; in && i < in->getNbEntries(); ++i)
            if (in->getSubMenu(i) && std::string(in->getEntry(i)->getTitle()) == title)
                return in->getSubMenu(i);
        return nullptr;
    }

    /// The user opens the preset menu and chooses entry `entry` of `which`
    /// (the preset menu or one of its sub-menus).
    void choose(VSTGUI::COptionMenu* which, long entry)
    {
        ASSERT_NE(which, nullptr);
        VSTGUI::setPopupHandler([which, entry](VSTGUI::COptionMenu&) { return VSTGUI::PopupChoice{which, entry}; });
        VSTGUI::CPoint where(menu()->getViewSize().left + 2, menu()->getViewSize().top + 2);
        menu()->onMouseDown(where, VSTGUI::kLButton);
        VSTGUI::setPopupHandler(nullptr);
    }

    /// The user presses (and releases) the button of `tag`.
    void press(int32_t tag)
    {
        const int32_t at = editor->findControl(tag, -1);
        ASSERT_GE(at, 0) << "no control tagged " << tag;
        VSTGUI::CControl* button = editor->getControl(at);
        button->setValue(1.0f);
        editor->valueChanged(button);
        button->setValue(0.0f);
        editor->valueChanged(button);
    }

    std::string programName(int program)
    {
        char name[32] = {};
        plug->getProgramNameIndexed(0, program, name);
        return name;
    }

    DialogLog dialogs;
};

}  // namespace preset_test
