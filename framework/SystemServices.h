// Small services over the Windows API that the whole module shares: the
// module-wide 10 ms idle timer that ticks every living effect, plain text on
// the clipboard, and registry values below HKEY_CURRENT_USER.
#pragma once

#include <windows.h>

#include <vector>

class PlugBase;

// --- Idle timer -------------------------------------------------------------------
// One windowless timer exists exactly while an effect is registered. It
// belongs to the thread that last registered or removed an effect and fires
// while that thread pumps its messages. Nothing here takes a lock.

/// Period of the idle timer.
constexpr UINT kIdleTimerPeriodMs = 10;

/// The registered effects, in registration order.
extern std::vector<PlugBase*> idleClients;

/// Stops the timer, appends `effect`, starts a new 10 ms timer. The effect's
/// constructor calls it as its last step.
void registerIdleClient(PlugBase* effect);
/// Stops the timer, removes `effect` (its first entry), and starts a new timer
/// when effects remain. The effect's destructor calls it.
void unregisterIdleClient(PlugBase* effect);
/// The timer procedure: PlugBase::idleTick of every registered effect in
/// order, the list length read again before each call. Reads no argument.
void CALLBACK idleTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);
/// Starts the timer when none runs and effects are registered.
void startIdleTimer();
/// Stops the timer when one runs.
void stopIdleTimer();

// --- Clipboard (editor thread) ----------------------------------------------------

/// Size of the buffer getClipboardText fills.
constexpr int kClipboardTextSize = 4096;

/// Copies at most 4095 bytes of the clipboard's text into `buffer` (4096
/// bytes, always terminated); false when the clipboard cannot be opened or
/// holds no text.
bool getClipboardText(char* buffer);
/// Puts `text` on the clipboard as CF_TEXT; false when the clipboard cannot be
/// opened, memory runs out or the clipboard refuses the text.
bool setClipboardText(const char* text);

// --- Registry (any thread) --------------------------------------------------------

/// Reads HKEY_CURRENT_USER\`keyPath` value `valueName` into `buffer` (at most
/// `bufferSize` bytes, terminated within it). True only when the value was read
/// and held more than 1 byte: a missing key, a missing value, an empty text
/// and a value larger than the buffer all read as missing (buffer emptied).
bool readRegistryValue(DWORD bufferSize, const char* keyPath, const char* valueName,
                       char* buffer);
/// Sets the value "globals" of HKEY_CURRENT_USER\`keyPath` (created when
/// missing) to `text` as REG_SZ with its NUL. A key that can be neither opened
/// nor created is left alone, silently.
void writeGlobalsValue(const char* keyPath, const char* text);
