#pragma once
// PlugEd: the product's editor. The effect makes one at its own construction
// and keeps it for its whole life; the window (a frame with the view tree
// built from the layout resource "ui") exists only while the editor is open.
// The toolkit's editor base builds the generic elements of the layout and
// hands every other element to `createCustomView`, which makes the product's
// widgets.
//
// What the effect asks of its editor (iPlugEditor): every stored value
// (`setParameter`), an applied program (`programChanged`), the editor state
// in the effect's saved state (`writeEditorState`, `readEditorState`) and
// changed global settings (`applyGlobalSettings`). All of them work while the
// editor is closed, with nothing to show.
//
// The class is written in several source files, one per concern:
//   PlugEd.cpp          construction, open and close, the two layouts, idle,
//                       values shown by the controls, the editor state
//   PlugEdLayout.cpp    the element builder (`createCustomView`) and the menu
//                       texts of the layout (`addMenuEntriesFromText`)
//   PlugEdCommands.cpp  what the editor does when a control changes
//                       (`valueChanged`)
//   PlugEdPresets.cpp   the preset menu and the tree of preset files behind it
//
// Context: the host's user-interface thread, except `setParameter` and
// `programChanged`, which also run on the audio thread when the preset
// sequencer changes the program: they only store values into controls and
// mark them dirty.

#include <cstdint>
#include <string>
#include <vector>

#include "editor/PresetFolder.h"
#include "editor_toolkit/VGEditor.h"
#include "framework/PlugBase.h"

class Plug;
class CJSONMenu;
class CPresetMenu;
struct JSONItem;
namespace VSTGUI {
class COptionMenu;
}

class PlugEd : public VGEditor, public iPlugEditor
{
public:
    /// Height of the compact layout and of the full one (with the panel row).
    static constexpr int16_t kCompactHeight = 575;
    static constexpr int16_t kFullHeight = 675;
    /// Where the preset box rests: shown, hidden.
    static constexpr int32_t kPresetBoxShownY = 25;
    static constexpr int32_t kPresetBoxHiddenY = -5;

    /// An editor for `effect`, which it becomes the editor of (the effect
    /// deletes it); built closed. Hands the effect base's wheel-hook switch on
    /// to the toolkit's.
    explicit PlugEd(Plug* effect);
    /// Closes a window that is still open.
    ~PlugEd() override;

    // --- window -------------------------------------------------------------
    /// Builds the window in `parentWindow` (a second open rebuilds it) in the
    /// current layout, every control at its value, the setup page and the
    /// preset box as they were when the window last closed. Always true.
    bool open(void* parentWindow) override;
    /// Deletes the window and every view; the editor's own state stays.
    void close() override;
    /// The host's idle: lays a changed layout out at once; the rest at most 30
    /// times a second (on a new 1/30-second tick of the system tick count):
    /// slides the preset box, redraws the envelope and changed LFO graphs,
    /// moves the modulation rings and play lines, then redraws what asked for
    /// it.
    void idle() override;
    /// Lays the window out in the current layout and brings every control up
    /// to date. Nothing for the layout without a window.
    virtual void refreshAll();

    // --- values ---------------------------------------------------------------
    /// A stored value for every control of the tag, as the controls show it:
    /// effect parameters limited to 0..1, selectors as their entry, stepped
    /// parameters as their step, the per-program editor values as whole
    /// numbers in their ranges. Records the panel state also while closed.
    void setParameter(VstInt32 index, float value) override;
    /// The value text of parameter `index` (64 bytes); `alternate` asks for
    /// the pitch in cents.
    void getParameterDisplay(int32_t index, char* text, bool alternate) override;
    /// A typed value: "2k5" is 2500; with `alternate` the pitch parameters take
    /// whole cents. A text that is no finite number changes nothing.
    void setParameterFromText(int32_t index, const char* text, bool alternate) override;

    // --- the effect's calls -----------------------------------------------------
    /// Program `program` was applied: the per-program editor values and the
    /// preset menu follow.
    void programChanged(VstInt32 program) override;
    /// Wheel steps, cursor hiding, sticky hover and the pitch unit of the
    /// global settings into the controls.
    void applyGlobalSettings() override;
    /// Adds "settings" to a state being written: for a bank the current
    /// program and the layout, for a preset nothing inside it.
    void writeEditorState(JSONItem* tree, bool isPreset) override;
    /// Takes the current program (0..63) and the layout (0 or 1) from a bank's
    /// "settings"; other values are ignored. A preset changes neither.
    void readEditorState(JSONItem* tree, bool isPreset) override;

    // --- commands (PlugEdCommands.cpp) ------------------------------------------
    /// A control changed: acts by its tag (selectors, the top bar's commands,
    /// typed note values and LFO rates, the per-program editor values, the
    /// preset box through `presetCommand`); every other value goes to the
    /// effect as an automated change.
    void valueChanged(VSTGUI::CControl* control) override;
    /// Gives the LFO of graph `graphTag` (kGUILFOGraph1..3) a shape of kind
    /// `kind`: 0..4 the built-in Square, Triangle, Saw, RevSaw and Sine, 5..7
    /// a new random shape; any other kind (8 is the drawn one) changes
    /// nothing. Nothing without that graph.
    virtual void applyShapePreset(int32_t graphTag, int32_t kind);

    // --- preset menu and files (PlugEdPresets.cpp) ------------------------------
    /// A command of the preset box, as `valueChanged` lets it through: a
    /// choice in the preset menu or one of its sub-menus (kGUIPresetMenu,
    /// `control` the menu that reports it), bank and preset export and import
    /// (kGUISave, kGUILoad, kGUISavePreset, kGUILoadPreset, on a press),
    /// stepping back and forward through the programs (kGUIPresetPrev,
    /// kGUIPresetNext), renaming the program (kGUIPresetName, `control` the
    /// text field).
    virtual void presetCommand(int32_t tag, VSTGUI::CControl* control);
    /// Fills the open layout's preset menu (found by refreshAll) anew: the
    /// programs not named "-", a separator, then the presets folder (folders
    /// and banks as sub-menus); the preset tree is made again with it.
    virtual void rebuildPresetMenu();
    /// A new preset tree of `folder`, made without menus (owned by the caller).
    virtual JSONItem* buildPresetTree(const char* folder);
    /// Makes entry `index` of a list of the preset tree current: a list that
    /// is not the loaded one is first loaded as the programs (a bank in its
    /// own order, a folder's presets in menu order, names cut to 23
    /// characters, the programs after them named "-"); then program `index`
    /// is applied. In the tree's top level `index` is a program number.
    /// Nothing at all for a position that cannot become a program.
    void selectPreset(JSONItem* list, int32_t index);
    /// The preset menu's entry that stands for program `program` (entries
    /// counted from 0, above the separator); -1 for an empty program ("-").
    int32_t presetMenuEntryOf(int32_t program) const;

    // --- layout (PlugEdLayout.cpp) ----------------------------------------------
    /// The product's layout elements by name (ASCII letters in any case); null
    /// for a name that is not one of them, or when the widget cannot be made.
    VSTGUI::CView* createCustomView(const char* name, VSTGUI::CRect& rect,
                                    VSTGUI::CControlListener* listener, int32_t tag,
                                    VSTGUI::CFrame* frame, VSTGUI::CPoint& offset,
                                    VSTGUI::CPoint& secondPoint, char** attributes) override;
    /// The parameter number of a parameter enumeration name ("kGUIPanel"), as
    /// the layout's "tag", "alttag" and "nametag" write them; -1 for null, a
    /// name that is not one, or a number.
    int32_t getTagForName(const char* name) override;

    /// The factor a selector's entry index is scaled by into the parameter's
    /// normalised value; 0 for a parameter that is no selector.
    static float selectorFactor(int32_t index);

    CPresetMenu* presetMenu = nullptr;       ///< the open layout's preset menu (not owned)
    JSONItem* presetTree = nullptr;          ///< the tree the preset menu mirrors (owned)
    JSONItem* loadedPresetList = nullptr;    ///< the node whose entries are the programs (not owned)
    bool setupShown = false;                 ///< the setup page is shown
    bool presetBoxShown = false;             ///< the preset box is slid out
    int32_t appliedPanelState = 0;           ///< the panel state of the last layout
    int32_t panelState = 0;                  ///< 0 compact layout, 1 full layout with the panel row
    int32_t presetBoxTargetY = kPresetBoxHiddenY;  ///< where the preset box is going
    int32_t presetBoxY = kPresetBoxHiddenY;  ///< where the preset box is now
    int32_t lastFrameTick = 0;               ///< the last 1/30-second tick idle animated

protected:
    /// The effect this editor belongs to.
    Plug* getPlug() const;

private:
    /// Places the preset box at `presetBoxY`, centred; answers its rectangle
    /// (empty without a box).
    VSTGUI::CRect placePresetBox();
    /// The value the controls of `index` show for the stored `value`.
    float shownValue(int32_t index, float value);

    // Commands (PlugEdCommands.cpp).
    /// Shows the setup page on its credits tab; nothing without the setup window.
    void showCredits();
    /// Flat values into the engine whose page is shown.
    void flattenShownEngine();
    /// Every setting of one engine into the other.
    void copyEngine(bool toSecond);
    /// A note value typed for the synchronised delay into `target`.
    void typedDelayNote(VSTGUI::CControl* control, int32_t target);
    /// A rate typed for LFO `lfo` (0..2).
    void typedLFORate(VSTGUI::CControl* control, int32_t lfo);

    // Preset menu (PlugEdPresets.cpp).
    /// Makes the menu's program entries, above its separator, anew.
    void refreshProgramEntries();
    /// The preset menu shows the current program: its entry chosen, its name.
    void showCurrentProgram();
    /// A choice in the preset menu or one of its sub-menus.
    void presetChosen(CJSONMenu* menu);
    /// The current program takes `preset`'s values and the name `name`, as
    /// from a preset chunk, and is applied.
    void applyPresetToCurrentProgram(JSONItem* preset, const char* name);
    /// The bank (or the current program) into a file the user chooses.
    void exportState(bool preset);
    /// A bank file the user chooses as a sub-menu "Imported Bank", loaded as
    /// the programs; a preset file as an entry, applied to the current program.
    void importBank();
    void importPreset();
    /// Finds the loaded list again in a new tree, by where it lay in the old one.
    void findLoadedListAgain();

    PresetListKinds presetLists;               ///< kinds of the preset tree's lists
    int32_t programEntry[kNumPrograms] = {};   ///< menu entry of each program, -1 for none
    int32_t programEntryCount = -1;            ///< program entries above the separator (-1: none made)
    int32_t scannedPresetMembers = 0;          ///< members of the tree from the folder; imports follow
    std::vector<int32_t> loadedListPlace;      ///< member positions from the tree's top to the loaded list
    std::vector<std::string> loadedListNames;  ///< and the names found there
};

/// Appends the entries of a layout menu text to `menu`: the text is cut at
/// every backslash followed by 'n' (the two characters, not a line feed), and
/// each piece, the one after the last separator included, becomes one entry
/// (a piece "-" is a separator). So "" gives one empty entry and "A\n" gives
/// "A" and an empty entry. A piece longer than 255 characters keeps its first
/// 255. Nothing for a null text or menu.
void addMenuEntriesFromText(const char* text, VSTGUI::COptionMenu* menu);
