// The preferences shared by every instance on the machine, and the loading
// of a new effect's starting bank.
//
// Each setting's display name, option labels, setup-window page and default
// option come from the module resource "defaults" of type "json" (the
// settings defaults); the chosen option of each, from the registry value
// "globals" below HKEY_CURRENT_USER\SOFTWARE\Tarnwick\Vibrolune (the settings
// values, compact JSON), rewritten whole on every change. One store per
// process, created by the first effect; it takes no lock.
#pragma once

#include <cstddef>

#include "audioeffectx.h"
#include "framework/JSON.h"

/// Size of the default-bank path field loadDefaultBank fills.
constexpr std::size_t kDefaultsPathSize = 2048;

struct GlobalSettings {
  char* key = nullptr;           ///< registry key path below HKEY_CURRENT_USER
  JSONItem* current = nullptr;   ///< the settings values, or null
  JSONItem* defaults = nullptr;  ///< the settings defaults, or null

  /// Discards the current values and reads them again from the registry value
  /// "globals" (none when it is missing or does not parse).
  void reload();
  /// Parses `text` as the defaults unless defaults exist already; when no
  /// current values exist, builds them from the defaults in their order
  /// (each setting's "value", else 0) and saves them.
  void initDefaults(const char* text);
  /// The option index of setting `name` (ignoring case): the stored index;
  /// else 0 without defaults, -2 when the defaults do not know the name, -3
  /// when the setting has no "value", else the default. -1 without current values.
  int getValue(const char* name) const;
  /// Stores `index` for setting `name` (appending the setting when missing)
  /// and saves. Nothing without current values.
  void setValue(const char* name, int index);
  /// Writes the current values' compact text as "globals" (when they exist).
  void save() const;
  /// Number of settings in the defaults (0 without defaults).
  int getSettingCount() const;
  /// Display name of setting `n` from 0 (a negative n counts as 0), null past the end.
  const char* getSettingName(int n) const;
  /// Number of option labels of setting `n` (0 when it or its "values" is missing).
  int getValueCount(int n) const;
  /// Option label `k` of setting `n`, or null.
  const char* getValueLabel(int n, int k) const;
  /// Setup-window page of setting `n` (0 when missing).
  int getSettingPage(int n) const;
  /// Frees the key and both trees (at process exit).
  void release();
};

/// The process-wide store; the first call creates it and reads the registry.
GlobalSettings* getGlobalSettings();
/// For tests: frees the store, so that the next getGlobalSettings makes it
/// anew, as the first call of a process does. No effect may be alive.
void resetGlobalSettingsForTests();

/// Loads the starting bank of `effect`: the install folder is the registry
/// value "Path", else "C:\Program Files\<vendor>\<product>"; `pathOut`
/// (kDefaultsPathSize bytes) receives "<folder>\Default Bank.vlb" whichever
/// file loads. That file, else "Factory Bank.vlb" beside it, is applied as a
/// bank chunk; with neither the effect keeps its programs. A folder whose
/// paths do not fit the field leaves `pathOut` empty and loads nothing.
void loadDefaultBank(GlobalSettings* store, char* pathOut, AudioEffectX* effect);
