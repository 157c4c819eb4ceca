// Stand-in for the VST 2.4 records and codes an editor uses beyond the
// effect's: file-selection requests, virtual key codes and key modifiers.
// Leaves out multiple-file and directory returns beyond their fields.
#pragma once

#include <cstring>

#include "aeffectx.h"

/// Virtual keys of VstKeyCode::virt.
enum VstVirtualKey {
  VKEY_BACK = 1,
  VKEY_TAB,
  VKEY_CLEAR,
  VKEY_RETURN,
  VKEY_PAUSE,
  VKEY_ESCAPE,
  VKEY_SPACE,
  VKEY_NEXT,
  VKEY_END,
  VKEY_HOME,
  VKEY_LEFT,
  VKEY_UP,
  VKEY_RIGHT,
  VKEY_DOWN,
  VKEY_PAGEUP,
  VKEY_PAGEDOWN,
  VKEY_SELECT,
  VKEY_PRINT,
  VKEY_ENTER,
  VKEY_SNAPSHOT,
  VKEY_INSERT,
  VKEY_DELETE,
  VKEY_HELP,
};

/// Bits of VstKeyCode::modifiers.
enum VstModifierKey {
  MODIFIER_SHIFT = 1 << 0,
  MODIFIER_ALTERNATE = 1 << 1,
  MODIFIER_COMMAND = 1 << 2,
  MODIFIER_CONTROL = 1 << 3,
};

/// One file type offered by a file dialog; each text is cut to its field.
struct VstFileType {
  VstFileType(const char* name = nullptr, const char* macType = nullptr,
              const char* dosType = nullptr, const char* unixType = nullptr,
              const char* mimeType1 = nullptr, const char* mimeType2 = nullptr) {
    copy(this->name, name);
    copy(this->macType, macType);
    copy(this->dosType, dosType);
    copy(this->unixType, unixType);
    copy(this->mimeType1, mimeType1);
    copy(this->mimeType2, mimeType2);
  }
  char name[128] = {};
  char macType[8] = {};
  char dosType[8] = {};
  char unixType[8] = {};
  char mimeType1[128] = {};
  char mimeType2[128] = {};

 private:
  template <std::size_t N>
  static void copy(char (&field)[N], const char* text) {
    if (!text) return;
    std::size_t n = 0;
    while (n < N - 1 && text[n]) ++n;
    std::memcpy(field, text, n);
    field[n] = 0;
  }
};

enum VstFileSelectCommand {
  kVstFileLoad = 0,
  kVstFileSave,
  kVstMultipleFilesLoad,
  kVstDirectorySelect,
};

enum VstFileSelectType {
  kVstFileType = 0,
};

/// A file dialog request. `returnPath` is the caller's buffer of
/// `sizeReturnPath` bytes (0: see CFileSelector::run).
struct VstFileSelect {
  VstInt32 command = kVstFileLoad;  ///< VstFileSelectCommand
  VstInt32 type = kVstFileType;     ///< VstFileSelectType
  VstInt32 macCreator = 0;
  VstInt32 nbFileTypes = 0;
  VstFileType* fileTypes = nullptr;
  char title[1024] = {};
  char* initialPath = nullptr;
  char* returnPath = nullptr;
  VstInt32 sizeReturnPath = 0;
  char** returnMultiplePaths = nullptr;
  VstInt32 nbReturnPath = 0;
  VstIntPtr reserved = 0;
  char future[116] = {};
};
