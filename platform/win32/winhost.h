// What the host (the command-line tool, the simulated host, tests) controls
// in the Windows stand-in: the clock behind GetTickCount and the timers, the
// timer pump that stands in for the thread's message loop, the registry's
// backing store, and failure injection for the clipboard and the registry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "windows.h"

namespace w32 {

// --- Clock ------------------------------------------------------------------------

/// The real monotonic clock (the default).
void useRealClock();
/// A virtual clock that stands still until advanceClock; it starts at `startMs`.
void useVirtualClock(uint64_t startMs = 0);
/// Moves the virtual clock forward (nothing on the real clock). Fires nothing.
void advanceClock(uint64_t ms);
/// The clock's time in milliseconds.
uint64_t clockMs();

// --- Timers -----------------------------------------------------------------------

/// The message loop of the calling thread: every timer of this thread that is
/// due fires once (a timer procedure runs, or the message sink receives it),
/// and its next expiry is one period after now. Returns how many fired.
int pumpTimers();
/// On the virtual clock: advances by `ms` in steps that stop at every timer
/// expiry of this thread and pumps at each, so a 10 ms timer fires ms / 10
/// times. On the real clock it pumps once. Returns how many fired.
int runTimers(uint64_t ms);
/// Number of timers that exist, of every thread.
std::size_t timerCount();
/// Receives WM_TIMER of timers made with a window and no procedure (the
/// window layer's message dispatch); without a sink they are dropped.
void setTimerMessageSink(void (*sink)(HWND window, UINT_PTR id));

// --- Registry ---------------------------------------------------------------------

/// The folder of the stand-in's files: $VIBROLUNE_HOME, else ~/.vibrolune.
std::string homeFolder();
/// Keeps the registry in memory only, starting empty (for tests).
void useMemoryRegistry();
/// Keeps the registry in homeFolder()/registry.txt (the default). The file is
/// read at every call, so other processes' writes are seen.
void useFileRegistry();
/// While false, creating keys and setting or deleting values is refused with
/// ERROR_ACCESS_DENIED (a read-only or locked-down registry).
void setRegistryWritable(bool writable);

// --- Clipboard --------------------------------------------------------------------

enum class ClipboardFault {
  none,     ///< everything works
  open,     ///< OpenClipboard fails (another program holds the clipboard)
  setData,  ///< SetClipboardData fails
};
/// Makes clipboard calls fail from now on (none restores them).
void setClipboardFault(ClipboardFault fault);
/// Closes and empties the clipboard and clears any fault (for tests).
void resetClipboard();

}  // namespace w32
