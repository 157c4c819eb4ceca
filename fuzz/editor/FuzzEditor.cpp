// The product editor, built from the real layout, open in the host's window
// and driven by the input: clicks (with any buttons and keys held), drags,
// pointer moves, wheel turns, typed text and keys, idle time; every popup
// menu answered from the input (an entry of it or of a sub-menu, or
// dismissed), every text field given text from the input (or kept open for
// the keys, or cancelled), every file dialog cancelled. After each input the
// instance renders cleanly and its state saves and parses. The editor stays
// open from one input to the next (opening draws all of it, which under the
// sanitizers takes seconds) and is closed and opened again every so often.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "simhost/EditorWindow.h"
#include "vstgui.h"

namespace {

fuzz::ModuleRig* rig = nullptr;  // never destroyed (see ../host/FuzzHostRecord.cpp)
std::unique_ptr<simhost::Instance>& instance = *new std::unique_ptr<simhost::Instance>();
std::unique_ptr<simhost::EditorWindow>& window = *new std::unique_ptr<simhost::EditorWindow>();
int inputsSinceOpen = 0;
constexpr int kInputsPerOpen = 64;
FuzzedDataProvider* input = nullptr;  // the input being run, for the handlers

enum class Action : uint8_t { Click, Drag, Move, Wheel, Type, Key, Idle, kMaxValue = Idle };

uint32_t modifiers(FuzzedDataProvider& in)
{
    return in.ConsumeIntegralInRange<uint32_t>(0, 31);
}

// A point inside the window.
void point(FuzzedDataProvider& in, const simhost::EditorWindow& w, int* x, int* y)
{
    *x = in.ConsumeIntegralInRange<int>(0, w.width() - 1);
    *y = in.ConsumeIntegralInRange<int>(0, w.height() - 1);
}

void act(FuzzedDataProvider& in, simhost::EditorWindow& w)
{
    int x = 0, y = 0;
    switch (in.ConsumeEnum<Action>()) {
    case Action::Click: point(in, w, &x, &y); w.click(x, y, modifiers(in)); break;
    case Action::Drag: {
        point(in, w, &x, &y);
        const int dx = in.ConsumeIntegralInRange<int>(-200, 200), dy = in.ConsumeIntegralInRange<int>(-200, 200);
        if (w.contains(x + dx, y + dy))
            w.drag(x, y, dx, dy, modifiers(in));
        break;
    }
    case Action::Move: point(in, w, &x, &y); w.move(x, y); break;
    case Action::Wheel: point(in, w, &x, &y); w.wheel(x, y, in.ConsumeIntegralInRange<int>(-10, 10)); break;
    case Action::Type: w.type(in.ConsumeRandomLengthString(32)); break;
    case Action::Key:
        w.press(static_cast<simhost::NamedKey>(in.ConsumeIntegralInRange<int>(0, 3)));
        break;
    case Action::Idle: w.idle(in.ConsumeIntegralInRange<int>(1, 5) / 100.0); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    rig = new fuzz::ModuleRig();
    instance = rig->module().instantiate(simhost::fourCC("RTST"), 48000);
    // The handlers answer from the input being run (none between inputs).
    VSTGUI::setPopupHandler([](VSTGUI::COptionMenu& menu) {
        VSTGUI::PopupChoice choice;
        if (!input || input->ConsumeBool())
            return choice;  // dismissed
        VSTGUI::COptionMenu* chosen = &menu;
        // Into a sub-menu now and then.
        for (int depth = 0; depth < 3 && chosen->getNbEntries() > 0; ++depth) {
            const long index = input->ConsumeIntegralInRange<long>(0, chosen->getNbEntries() - 1);
            VSTGUI::CMenuItem* item = chosen->getEntry(index);
            if (item && item->getSubmenu() && input->ConsumeBool()) {
                chosen = item->getSubmenu();
                continue;
            }
            choice.menu = chosen;
            choice.index = index;
            break;
        }
        return choice;
    });
    VSTGUI::setTextEditHandler([](VSTGUI::CTextEdit&, std::string& text) {
        if (!input)
            return VSTGUI::TextEditAction::cancel;
        switch (input->ConsumeIntegralInRange<int>(0, 2)) {
        case 0: text = input->ConsumeRandomLengthString(80); return VSTGUI::TextEditAction::commit;
        case 1: return VSTGUI::TextEditAction::keepOpen;
        default: return VSTGUI::TextEditAction::cancel;
        }
    });
    VSTGUI::setFileSelectorHandler(nullptr);  // every file dialog is cancelled
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    input = &in;
    if (!window || ++inputsSinceOpen >= kInputsPerOpen) {
        window.reset();
        window = std::make_unique<simhost::EditorWindow>(*instance);
        inputsSinceOpen = 0;
        // Closed and destroyed at exit, before the Windows layer's and the
        // host environment's state (made before this) go, so that the leak
        // check sees the bitmaps the editor shares freed with it.
        static const bool closesAtExit = std::atexit([] {
            window.reset();
            instance.reset();
        }) == 0;
        (void)closesAtExit;
    }
    for (int k = 0; k < 16 && in.remaining_bytes() > 0; ++k)
        act(in, *window);
    input = nullptr;
    rig->renderChecked(*instance, 2, 64);
    fuzz::require(fuzz::chunkParses(fuzz::recordPayload(instance->getChunk(fuzz::kPluginChunk))),
                  "the state saved after the editor's input does not parse");
    return 0;
}
