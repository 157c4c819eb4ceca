#include "framework/GlobalSettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/StateChunk.h"
#include "framework/SystemServices.h"
#include "winpath.h"

namespace {

constexpr char kSettingsKey[] = "SOFTWARE\\Tarnwick\\Vibrolune";
constexpr DWORD kGlobalsBytes = 8192;
constexpr DWORD kPathBytes = 2048;

GlobalSettings* store = nullptr;

void releaseStore() {
  if (!store) return;
  store->release();
  delete store;
  store = nullptr;
}

// Formats into `out` of `size` bytes; false (and `out` empty) when the text
// does not fit.
__attribute__((format(printf, 3, 4))) bool formatPath(char* out, std::size_t size,
                                                      const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(out, size, format, args);
  va_end(args);
  if (n < 0 || static_cast<std::size_t>(n) >= size) {
    out[0] = 0;
    return false;
  }
  return true;
}

// Opens `path` for reading ("rb") when it names a regular file. The open
// does not wait (O_NONBLOCK): a FIFO in place of a bank would otherwise block
// the effect's construction until a writer appears. Anything but a regular
// file (FIFO, device, folder) gives null, as a missing file does.
std::FILE* openRegularFile(const char* path) {
  const int fd = ::open(w32::mapPath(path).c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, "rb");
  if (!file) ::close(fd);
  return file;
}

}  // namespace

GlobalSettings* getGlobalSettings() {
  if (!store) {
    store = new GlobalSettings;
    store->key = jsonDuplicateText(kSettingsKey);
    store->reload();
    static const bool releasedAtExit = (std::atexit(releaseStore), true);
    (void)releasedAtExit;
  }
  return store;
}

void resetGlobalSettingsForTests() { releaseStore(); }

void GlobalSettings::reload() {
  jsonDelete(current);
  current = nullptr;
  char* text = static_cast<char*>(std::malloc(kGlobalsBytes));
  if (!text) return;
  if (readRegistryValue(kGlobalsBytes, key, "globals", text)) current = jsonParse(text);
  std::free(text);
}

void GlobalSettings::initDefaults(const char* text) {
  if (!defaults) defaults = jsonParse(text);
  if (current || !defaults) return;
  current = jsonCreateObject();
  if (!current) return;
  for (const JSONItem* setting = defaults->child; setting; setting = setting->next) {
    const JSONItem* value = jsonGetObjectItem(setting, "value");
    jsonAddItemToObject(current, setting->name, jsonCreateNumber(value ? value->numberValue : 0));
  }
  save();
}

int GlobalSettings::getValue(const char* name) const {
  if (!current) return -1;
  const JSONItem* setting = jsonGetObjectItem(defaults, name);
  if (const JSONItem* stored = jsonGetObjectItem(current, name)) {
    // The index selects from the setting's options (the setup window's
    // menus index their tables with it): a stored index outside them (an
    // edited or foreign value) answers the default instead.
    const int count = jsonGetArraySize(jsonGetObjectItem(setting, "values"));
    if (count <= 0 || (stored->intValue >= 0 && stored->intValue < count)) return stored->intValue;
  }
  if (!defaults) return 0;
  if (!setting) return -2;
  const JSONItem* value = jsonGetObjectItem(setting, "value");
  if (!value) return -3;
  return value->intValue;
}

void GlobalSettings::setValue(const char* name, int index) {
  if (!current) return;
  if (JSONItem* stored = jsonGetObjectItem(current, name)) {
    stored->type = kJSONNumber;
    stored->intValue = index;
    stored->numberValue = index;
  } else {
    jsonAddItemToObject(current, name, jsonCreateNumber(index));
  }
  save();
}

void GlobalSettings::save() const {
  if (!current) return;
  char* text = jsonPrintCompact(current);
  if (text) writeGlobalsValue(key, text);
  std::free(text);
}

int GlobalSettings::getSettingCount() const { return jsonGetArraySize(defaults); }

const char* GlobalSettings::getSettingName(int n) const {
  const JSONItem* setting = jsonGetArrayItem(defaults, n < 0 ? 0 : n);
  return setting ? setting->name : nullptr;
}

int GlobalSettings::getValueCount(int n) const {
  const JSONItem* setting = jsonGetArrayItem(defaults, n < 0 ? 0 : n);
  return jsonGetArraySize(jsonGetObjectItem(setting, "values"));
}

const char* GlobalSettings::getValueLabel(int n, int k) const {
  const JSONItem* setting = jsonGetArrayItem(defaults, n < 0 ? 0 : n);
  const JSONItem* label = jsonGetArrayItem(jsonGetObjectItem(setting, "values"), k);
  return label ? label->stringValue : nullptr;
}

int GlobalSettings::getSettingPage(int n) const {
  const JSONItem* setting = jsonGetArrayItem(defaults, n < 0 ? 0 : n);
  const JSONItem* page = jsonGetObjectItem(setting, "page");
  return page ? page->intValue : 0;
}

void GlobalSettings::release() {
  std::free(key);
  key = nullptr;
  jsonDelete(current);
  current = nullptr;
  jsonDelete(defaults);
  defaults = nullptr;
}

void loadDefaultBank(GlobalSettings* settings, char* pathOut, AudioEffectX* effect) {
  char vendor[256] = {};
  char product[256] = {};
  effect->getVendorString(vendor);
  effect->getProductString(product);
  vendor[sizeof vendor - 1] = product[sizeof product - 1] = 0;

  char folder[kPathBytes];
  const char* key = settings && settings->key ? settings->key : kSettingsKey;
  if (!readRegistryValue(sizeof folder, key, "Path", folder) &&
      !formatPath(folder, sizeof folder, "C:\\Program Files\\%s\\%s", vendor, product)) {
    pathOut[0] = 0;
    return;
  }
  // The path field names the default bank whichever file is loaded: the
  // setup window saves the default bank there.
  if (!formatPath(pathOut, kDefaultsPathSize, "%s\\%s", folder, "Default Bank.vlb")) return;
  std::FILE* file = openRegularFile(pathOut);
  if (!file) {
    char factory[kDefaultsPathSize];
    if (!formatPath(factory, sizeof factory, "%s\\%s", folder, "Factory Bank.vlb")) return;
    file = openRegularFile(factory);
  }
  if (!file) return;

  // A bank larger than any chunk the reader takes (the inflation cap, some
  // 30 times the largest bank) is refused before it is read: a file of 2 GB
  // would otherwise be allocated and read whole while the effect is made.
  long size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  if (size < 0 || static_cast<unsigned long>(size) > kMaxUnpackedChunkBytes || std::fseek(file, 0, SEEK_SET) != 0) {
    std::fclose(file);
    return;
  }
  unsigned char* bytes = static_cast<unsigned char*>(std::malloc(size > 0 ? size : 1));
  if (bytes && std::fread(bytes, 1, static_cast<std::size_t>(size), file) == static_cast<std::size_t>(size))
    effect->setChunk(bytes, static_cast<VstInt32>(size), false);
  std::free(bytes);
  std::fclose(file);
}
