#include "framework/SystemServices.h"

#include <algorithm>
#include <cstring>

#include "framework/PlugBase.h"

std::vector<PlugBase*> idleClients;

namespace {

UINT_PTR idleTimerId = 0;  // 0: no timer runs

}  // namespace

// --- Idle timer -------------------------------------------------------------------

void CALLBACK idleTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  // A tick may register or remove effects: the length is read every time.
  for (std::size_t i = 0; i < idleClients.size(); ++i) idleClients[i]->idleTick();
}

void startIdleTimer() {
  if (idleTimerId == 0 && !idleClients.empty())
    idleTimerId = SetTimer(nullptr, 0, kIdleTimerPeriodMs, idleTimerProc);
}

void stopIdleTimer() {
  if (idleTimerId != 0) {
    KillTimer(nullptr, idleTimerId);
    idleTimerId = 0;
  }
}

void registerIdleClient(PlugBase* effect) {
  // Each change restarts the timer, so the period counts from the latest one.
  stopIdleTimer();
  idleClients.push_back(effect);
  idleTimerId = SetTimer(nullptr, 0, kIdleTimerPeriodMs, idleTimerProc);
}

void unregisterIdleClient(PlugBase* effect) {
  stopIdleTimer();
  auto it = std::find(idleClients.begin(), idleClients.end(), effect);
  if (it != idleClients.end()) idleClients.erase(it);
  if (!idleClients.empty()) idleTimerId = SetTimer(nullptr, 0, kIdleTimerPeriodMs, idleTimerProc);
}

// --- Clipboard --------------------------------------------------------------------

bool getClipboardText(char* buffer) {
  if (!OpenClipboard(nullptr)) return false;
  if (!IsClipboardFormatAvailable(CF_TEXT) && !IsClipboardFormatAvailable(CF_OEMTEXT)) {
    CloseClipboard();
    return false;
  }
  HANDLE data = GetClipboardData(CF_TEXT);  // OEM text is converted on the way
  const char* text = data ? static_cast<const char*>(GlobalLock(data)) : nullptr;
  if (!text) {
    CloseClipboard();
    return false;
  }
  // The block need not hold a terminator: never read past its end.
  const std::size_t limit = std::min<std::size_t>(GlobalSize(data), kClipboardTextSize - 1);
  std::size_t n = 0;
  while (n < limit && text[n]) ++n;
  std::memcpy(buffer, text, n);
  std::memset(buffer + n, 0, kClipboardTextSize - n);
  GlobalUnlock(data);
  CloseClipboard();
  return true;
}

bool setClipboardText(const char* text) {
  if (!text || !OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  const std::size_t size = std::strlen(text) + 1;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  void* bytes = block ? GlobalLock(block) : nullptr;
  if (!bytes) {
    if (block) GlobalFree(block);
    CloseClipboard();
    return false;
  }
  std::memcpy(bytes, text, size);
  GlobalUnlock(block);
  // On success the clipboard owns the block; on failure it stays ours.
  if (!SetClipboardData(CF_TEXT, block)) {
    GlobalFree(block);
    CloseClipboard();
    return false;
  }
  CloseClipboard();
  return true;
}

// --- Registry ---------------------------------------------------------------------

bool readRegistryValue(DWORD bufferSize, const char* keyPath, const char* valueName,
                       char* buffer) {
  if (!buffer || bufferSize == 0) return false;
  buffer[0] = 0;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return false;
  DWORD type = REG_NONE;
  DWORD size = bufferSize;
  const LONG result =
      RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) {
    buffer[0] = 0;
    return false;
  }
  // A stored text need not carry its NUL. One byte or less reads as missing.
  buffer[size > 1 ? std::min(size, bufferSize - 1) : 0] = 0;
  return size > 1;
}

void writeGlobalsValue(const char* keyPath, const char* text) {
  if (!text) return;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS &&
      RegCreateKeyExA(HKEY_CURRENT_USER, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  RegSetValueExA(key, "globals", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                 static_cast<DWORD>(std::strlen(text) + 1));
  RegCloseKey(key);
}
