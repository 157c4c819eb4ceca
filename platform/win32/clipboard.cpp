// Global memory blocks and the process-wide text clipboard.
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "windows.h"
#include "winhost.h"

namespace {

// A global memory block: this header, then the bytes.
struct Block {
  // GlobalAlloc stamps this value into the header, and blockOf compares it before it hands the
  // header to the other functions.
  static constexpr uint32_t kMagic = 0x474d454du;
  uint32_t magic;
  int locks;
  std::size_t size;
  // Has the strictest ordinary alignment, so the caller can store any ordinary type at the start
  // of the bytes.
  std::max_align_t align[1];  // start of the bytes

  unsigned char* bytes() { return reinterpret_cast<unsigned char*>(align); }
};

// Reads the header to check it, so a non-null handle must point at readable memory. Null or a
// wrong magic gives null.
Block* blockOf(HGLOBAL handle) {
  Block* b = static_cast<Block*>(handle);
  return (b && b->magic == Block::kMagic) ? b : nullptr;
}

struct Clipboard {
  std::mutex mutex;
  bool open = false;
  w32::ClipboardFault fault = w32::ClipboardFault::none;
  std::map<UINT, HGLOBAL> formats;  // blocks owned by the clipboard

  ~Clipboard() { clear(); }

  // Runs with the clipboard's mutex already held, except from the destructor. GlobalFree does not
  // take that mutex, so calling it here cannot deadlock.
  void clear() {
    for (auto& f : formats) GlobalFree(f.second);
    formats.clear();
  }
};

Clipboard& clipboard() {
  static Clipboard c;
  return c;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T size) {
  // Keeps the sum below from wrapping: a size of SIZE_MAX would otherwise ask malloc for only
  // sizeof(Block) - 1 bytes.
  if (size > (SIZE_MAX - sizeof(Block))) return nullptr;
  Block* b = static_cast<Block*>(std::malloc(sizeof(Block) + size));
  if (!b) return nullptr;
  b->magic = Block::kMagic;
  b->locks = 0;
  b->size = size;
  if (flags & GMEM_ZEROINIT) std::memset(b->bytes(), 0, size);
  return b;
}

// The block does not move, so nested locks return the same pointer. The count only decides what
// GlobalUnlock returns; GlobalFree ignores it.
LPVOID GlobalLock(HGLOBAL handle) {
  Block* b = blockOf(handle);
  if (!b) return nullptr;
  ++b->locks;
  return b->bytes();
}

BOOL GlobalUnlock(HGLOBAL handle) {
  Block* b = blockOf(handle);
  if (!b || b->locks <= 0) return FALSE;
  // TRUE means still locked: after two locks, the first unlock returns TRUE (2 to 1) and the
  // second FALSE (1 to 0).
  return --b->locks > 0;
}

SIZE_T GlobalSize(HGLOBAL handle) {
  Block* b = blockOf(handle);
  return b ? b->size : 0;
}

// Null means success; a handle that was not recognised comes back unchanged.
HGLOBAL GlobalFree(HGLOBAL handle) {
  Block* b = blockOf(handle);
  if (!b) return handle;
  b->magic = 0;
  std::free(b);
  return nullptr;
}

BOOL OpenClipboard(HWND owner) {
  Clipboard& c = clipboard();
  std::lock_guard<std::mutex> lock(c.mutex);
  // One flag serves the whole process and the owner is not compared, so a second open fails until
  // CloseClipboard, even for the same window.
  if (c.open || c.fault == w32::ClipboardFault::open) return FALSE;
  c.open = true;
  return TRUE;
}

BOOL CloseClipboard() {
  Clipboard& c = clipboard();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (!c.open) return FALSE;
  c.open = false;
  return TRUE;
}

BOOL EmptyClipboard() {
  Clipboard& c = clipboard();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (!c.open) return FALSE;
  c.clear();
  return TRUE;
}

// Works without opening the clipboard. CF_TEXT also counts as present when only CF_OEMTEXT is
// stored, matching the conversion in GetClipboardData.
BOOL IsClipboardFormatAvailable(UINT format) {
  Clipboard& c = clipboard();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (c.formats.count(format)) return TRUE;
  return format == CF_TEXT && c.formats.count(CF_OEMTEXT);
}

// The returned handle still belongs to the clipboard, so the caller must not free it.
HANDLE GetClipboardData(UINT format) {
  Clipboard& c = clipboard();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (!c.open) return nullptr;
  auto it = c.formats.find(format);
  if (it != c.formats.end()) return it->second;
  if (format != CF_TEXT) return nullptr;
  // The OEM code page is taken as identical to the text code page here.
  auto oem = c.formats.find(CF_OEMTEXT);
  if (oem == c.formats.end()) return nullptr;
  const SIZE_T size = GlobalSize(oem->second);
  HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!copy) return nullptr;
  std::memcpy(blockOf(copy)->bytes(), blockOf(oem->second)->bytes(), size);
  // Storing the copy gives it an owner: clear() frees it later, and the next CF_TEXT request finds
  // it instead of copying again.
  c.formats[CF_TEXT] = copy;
  return copy;
}

HANDLE SetClipboardData(UINT format, HANDLE block) {
  Clipboard& c = clipboard();
  std::lock_guard<std::mutex> lock(c.mutex);
  // On any of these failures nothing is stored and the block stays the caller's to free.
  if (!c.open || c.fault == w32::ClipboardFault::setData || !blockOf(block)) return nullptr;
  auto it = c.formats.find(format);
  // Setting the same handle again for a format must not free it, as it is about to be stored once
  // more.
  if (it != c.formats.end() && it->second != block) GlobalFree(it->second);
  c.formats[format] = block;
  return block;
}

namespace w32 {

void setClipboardFault(ClipboardFault fault) {
  Clipboard& c = clipboard();
  std::lock_guard<std::mutex> lock(c.mutex);
  c.fault = fault;
}

void resetClipboard() {
  Clipboard& c = clipboard();
  std::lock_guard<std::mutex> lock(c.mutex);
  c.clear();
  c.open = false;
  c.fault = ClipboardFault::none;
}

}  // namespace w32
