// Stand-in for the Windows API calls this system makes: base types, the
// registry below HKEY_CURRENT_USER, timers without a window and the tick
// count, the text clipboard with global memory blocks, and module resources.
// Leaves out wide-character calls, security, window messages and everything
// else the system does not call. The host and tests drive the clock, the
// timers and the registry store through "winhost.h".
#pragma once

#include <cstddef>
#include <cstdint>

// --- Base types ---------------------------------------------------------------

typedef int BOOL;
typedef unsigned char BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t UINT;
typedef uintptr_t UINT_PTR;
typedef uintptr_t ULONG_PTR;
typedef intptr_t LONG_PTR;
typedef std::size_t SIZE_T;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef char CHAR;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef BYTE* LPBYTE;
typedef const BYTE* LPCBYTE;
typedef DWORD* LPDWORD;
typedef DWORD ACCESS_MASK;
typedef ACCESS_MASK REGSAM;
typedef void* HANDLE;
typedef HANDLE HGLOBAL;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#define WINAPI
#define CALLBACK
#define APIENTRY

struct HWND__;
typedef HWND__* HWND;
struct HINSTANCE__;
typedef HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;
struct HKEY__;
typedef HKEY__* HKEY;
typedef HKEY* PHKEY;
struct HRSRC__;
typedef HRSRC__* HRSRC;

struct SECURITY_ATTRIBUTES;
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

// --- Error codes ----------------------------------------------------------------

#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_OUTOFMEMORY 14L
#define ERROR_WRITE_FAULT 29L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_MORE_DATA 234L

// --- Registry -------------------------------------------------------------------
// Keys and value names are matched without regard to case. Only
// HKEY_CURRENT_USER exists.

#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001u)))

#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_CREATE_SUB_KEY 0x0004u
#define KEY_ENUMERATE_SUB_KEYS 0x0008u
#define KEY_READ 0x20019u
#define KEY_WRITE 0x20006u
#define KEY_ALL_ACCESS 0xF003Fu

#define REG_NONE 0u
#define REG_SZ 1u
#define REG_BINARY 3u
#define REG_DWORD 4u

#define REG_OPTION_NON_VOLATILE 0u
#define REG_CREATED_NEW_KEY 1u
#define REG_OPENED_EXISTING_KEY 2u

/// Opens an existing key; ERROR_FILE_NOT_FOUND when it does not exist.
LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);
/// Opens a key, creating it and the keys above it when missing.
LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options,
                     REGSAM access, LPSECURITY_ATTRIBUTES security, PHKEY result,
                     LPDWORD disposition);
/// Reads a value. With `data` null only its type and size are given; a buffer
/// smaller than the value gives ERROR_MORE_DATA and the size needed. Text
/// values are delivered exactly as stored (no terminator is added).
LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                      LPDWORD dataSize);
/// Stores `size` bytes as the value; needs KEY_SET_VALUE.
LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD size);
LONG RegDeleteValueA(HKEY key, LPCSTR valueName);
LONG RegCloseKey(HKEY key);

// --- Timers and the tick count ----------------------------------------------------
// A timer belongs to the thread that created it and fires only while that
// thread pumps (w32::pumpTimers); WM_TIMER messages are coalesced, so a late
// pump fires a timer once.

#define WM_TIMER 0x0113u

typedef void(CALLBACK* TIMERPROC)(HWND window, UINT message, UINT_PTR id, DWORD tickCount);

/// Starts (or, for an existing id of `window`, restarts) a periodic timer of
/// `elapseMs`; returns its id, or 0 on failure. Without a window a new id is made.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC procedure);
/// Stops a timer; false when there is no such timer.
BOOL KillTimer(HWND window, UINT_PTR id);
/// Milliseconds of the host's clock, wrapping at 2^32.
DWORD GetTickCount();

// --- Global memory ------------------------------------------------------------------

#define GMEM_FIXED 0x0000u
#define GMEM_MOVEABLE 0x0002u
#define GMEM_ZEROINIT 0x0040u
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

/// A block of `size` bytes; null when memory ran out.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T size);
LPVOID GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
SIZE_T GlobalSize(HGLOBAL block);
/// Frees the block; null on success.
HGLOBAL GlobalFree(HGLOBAL block);

// --- Clipboard ----------------------------------------------------------------------
// One process-wide clipboard holding one block per format. Text asked for as
// CF_TEXT is synthesised from CF_OEMTEXT; Unicode text is not converted.

#define CF_TEXT 1u
#define CF_OEMTEXT 7u
#define CF_UNICODETEXT 13u

BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
/// Frees every block on the clipboard; the clipboard must be open.
BOOL EmptyClipboard();
BOOL IsClipboardFormatAvailable(UINT format);
/// The clipboard's block of `format` (owned by the clipboard), or null.
HANDLE GetClipboardData(UINT format);
/// Hands `block` (from GlobalAlloc) to the open clipboard, which owns it from
/// then on; null on failure, when the caller keeps the block.
HANDLE SetClipboardData(UINT format, HANDLE block);

// --- Module resources ---------------------------------------------------------------
// One table of resources embedded at build time from the resources folder:
// "name.type" files, a file named by a number being that numbered resource.
// Names and types match without regard to case; "#101" matches resource 101.

#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEA
#define IS_INTRESOURCE(r) ((reinterpret_cast<ULONG_PTR>(r) >> 16) == 0)

/// The resource `name` of `type`, or null. The module handle is not used:
/// there is one module.
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
/// The resource's bytes (read-only; a NUL follows the last byte).
LPVOID LockResource(HGLOBAL loaded);
DWORD SizeofResource(HMODULE module, HRSRC resource);
