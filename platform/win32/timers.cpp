// Timers without a message queue and the clock behind them. A timer is owned
// by the thread that made it; pumpTimers, the stand-in for that thread's
// message loop, fires what is due. No thread is created.
#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "windows.h"
#include "winhost.h"

namespace {

// Keeps one mutex-guarded list of timers and fires the due ones when their owning thread pumps.
// SetTimer adds or restarts an entry with a due time on the current clock. pumpTimers picks the
// calling thread's due entries and calls each one's procedure or, without one, the shared sink;
// runTimers steps the virtual clock from due time to due time around such pumps. Callbacks run
// with the mutex released, so they may set and kill timers themselves.
struct Timer {
  HWND window;
  UINT_PTR id;
  UINT periodMs;
  TIMERPROC procedure;
  std::thread::id owner;
  uint64_t dueMs;
};

struct TimerState {
  std::mutex mutex;
  std::vector<Timer> timers;
  UINT_PTR nextId = 1;
  bool virtualClock = false;
  uint64_t virtualMs = 0;
  void (*sink)(HWND, UINT_PTR) = nullptr;
};

TimerState& state() {
  static TimerState s;
  return s;
}

// The caller must hold s.mutex, which is not recursive. Real time counts from the first real-clock
// reading, so it starts near 0.
uint64_t nowLocked(const TimerState& s) {
  if (s.virtualClock) return s.virtualMs;
  static const auto start = std::chrono::steady_clock::now();
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - start)
                                   .count());
}

std::vector<Timer>::iterator findTimer(TimerState& s, HWND window, UINT_PTR id) {
  return std::find_if(s.timers.begin(), s.timers.end(),
                      [&](const Timer& t) { return t.window == window && t.id == id; });
}

}  // namespace

namespace w32 {

void useRealClock() {
  TimerState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.virtualClock = false;
}

void useVirtualClock(uint64_t startMs) {
  TimerState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.virtualClock = true;
  s.virtualMs = startMs;
}

void advanceClock(uint64_t ms) {
  TimerState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.virtualClock) s.virtualMs += ms;
}

uint64_t clockMs() {
  TimerState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return nowLocked(s);
}

int pumpTimers() {
  TimerState& s = state();
  const std::thread::id self = std::this_thread::get_id();
  // Holds window and id rather than iterators, which a procedure that sets or kills timers would
  // invalidate.
  std::vector<std::pair<HWND, UINT_PTR>> due;
  uint64_t now;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    now = nowLocked(s);
    for (const Timer& t : s.timers)
      if (t.owner == self && t.dueMs <= now) due.emplace_back(t.window, t.id);
  }
  int fired = 0;
  for (const auto& [window, id] : due) {
    TIMERPROC procedure = nullptr;
    void (*sink)(HWND, UINT_PTR) = nullptr;
    {
      // A timer killed or restarted by an earlier procedure of this pump is
      // skipped or fires at its new time.
      std::lock_guard<std::mutex> lock(s.mutex);
      auto it = findTimer(s, window, id);
      if (it == s.timers.end() || it->owner != self || it->dueMs > now) continue;
      // Set before the call, so a nested pump does not fire it again. Counted from now: a 10 ms
      // timer due at 20 and pumped at 55 fires once and is next due at 65.
      it->dueMs = now + it->periodMs;
      procedure = it->procedure;
      sink = s.sink;
    }
    ++fired;
    if (procedure) procedure(window, WM_TIMER, id, static_cast<DWORD>(now));
    else if (sink) sink(window, id);
  }
  return fired;
}

int runTimers(uint64_t ms) {
  TimerState& s = state();
  uint64_t end;
  bool virtualClock;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    virtualClock = s.virtualClock;
    end = s.virtualMs + ms;
  }
  if (!virtualClock) return pumpTimers();  // real time cannot be stepped
  int fired = pumpTimers();
  const std::thread::id self = std::this_thread::get_id();
  while (true) {
    {
      std::lock_guard<std::mutex> lock(s.mutex);
      if (s.virtualMs >= end) break;
      // A 10 ms timer due at 10, run for 25 ms from 0, stops the clock at 10, 20 and 25 and fires
      // twice. The max keeps the clock from stepping back to a due time already past.
      uint64_t next = end;
      for (const Timer& t : s.timers)
        if (t.owner == self) next = std::min(next, std::max(t.dueMs, s.virtualMs));
      s.virtualMs = next;
    }
    fired += pumpTimers();
  }
  return fired;
}

std::size_t timerCount() {
  TimerState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.timers.size();
}

void setTimerMessageSink(void (*sink)(HWND window, UINT_PTR id)) {
  TimerState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.sink = sink;
}

}  // namespace w32

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC procedure) {
  TimerState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  const uint64_t now = nowLocked(s);
  if (elapseMs < 10) elapseMs = 10;  // the system's minimum period
  if (window || id) {
    auto it = findTimer(s, window, id);
    if (it != s.timers.end()) {
      it->periodMs = elapseMs;
      it->procedure = procedure;
      it->owner = std::this_thread::get_id();
      it->dueMs = now + elapseMs;
      return window ? id : it->id;
    }
  }
  // An unknown id given without a window is not kept; the caller must use the returned one.
  if (!window) {
    // A new id that no windowless timer uses.
    do {
      id = s.nextId++;
      if (!s.nextId) s.nextId = 1;
    } while (!id || findTimer(s, nullptr, id) != s.timers.end());
  } else if (!id) {
    return 0;
  }
  s.timers.push_back({window, id, elapseMs, procedure, std::this_thread::get_id(), now + elapseMs});
  return id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
  TimerState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = findTimer(s, window, id);
  if (it == s.timers.end()) return FALSE;
  s.timers.erase(it);
  return TRUE;
}

// Cut to 32 bits, so it wraps to 0 after 2^32 ms, about 49.7 days.
DWORD GetTickCount() { return static_cast<DWORD>(w32::clockMs()); }
