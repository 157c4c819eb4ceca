// Any bytes as the stored global settings (the registry value an effect reads
// its preferences from), read as a new process reads them: a fresh store,
// then the first effect, which gives it its defaults and rebuilds what is
// unusable. After that every setting's option index lies inside its options,
// so no table the setup window or the effect indexes by it is read out of
// bounds, and the effect renders cleanly.
#include <cstddef>
#include <cstdint>
#include <string>

#include <windows.h>

#include "FuzzSupport.h"
#include "framework/GlobalSettings.h"

namespace {

void store(const uint8_t* data, size_t size) {
  HKEY key = nullptr;
  fuzz::require(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Tarnwick\\Vibrolune", 0, nullptr,
                                REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr) == ERROR_SUCCESS,
                "the settings key could not be made");
  // Stored as the bytes came, with or without a terminator.
  RegSetValueExA(key, "globals", 0, REG_SZ, data, static_cast<DWORD>(size));
  RegCloseKey(key);
}

void requireUsable(const GlobalSettings* s) {
  for (int n = 0; n < s->getSettingCount(); ++n) {
    const int count = s->getValueCount(n);
    const int value = s->getValue(s->getSettingName(n));
    if (count > 0) fuzz::require(value >= 0 && value < count, "a setting's option lies outside its options");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  fuzz::isolate();
  resetGlobalSettingsForTests();
  store(data, size);
  fuzz::EffectRig rig;
  requireUsable(getGlobalSettings());
  rig.plug().resume();  // applies the settings again
  requireUsable(getGlobalSettings());
  rig.renderChecked(1, 64);
  return 0;
}
