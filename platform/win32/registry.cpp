// The registry below HKEY_CURRENT_USER, kept in memory or in one text file.
//
// File form (homeFolder()/registry.txt), one entry a line:
//   [SOFTWARE\Maker\Product]            a key
//   "valueName"=1:"text bytes"          a value: type number, then its bytes
// Bytes outside printable ASCII, '"' and '\' are written as \xHH. The file is
// read at the start of every call and rewritten (through a temporary file and
// a rename) after every change, so processes see each other's writes.
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "windows.h"
#include "winhost.h"

namespace {

struct Value {
  std::string name;  // as first written
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

struct Key {
  std::string path;                   // as first written, without the root
  std::map<std::string, Value> values;  // by lowered name
};

// An open key handle.
struct OpenKey {
  std::string path;  // lowered
  REGSAM access;
};

std::string lowered(const std::string& text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Joins a parent key path and a sub-key path; empty parts and separators at
// either end are dropped.
std::string joinKey(const std::string& parent, const char* sub) {
  std::string out = parent;
  if (!sub) return out;
  std::string part;
  auto flush = [&] {
    if (part.empty()) return;
    if (!out.empty()) out += '\\';
    out += part;
    part.clear();
  };
  for (const char* p = sub; *p; ++p) {
    if (*p == '\\') flush();
    else part += *p;
  }
  flush();
  return out;
}

class Registry {
 public:
  std::mutex mutex;
  bool fileBacked = true;
  bool writable = true;
  std::map<std::string, Key> keys;  // by lowered path; "" is the root

  std::string filePath() const { return w32::homeFolder() + "/registry.txt"; }

  // Brings the file's content in (file mode).
  void load() {
    if (!fileBacked) return;
    keys.clear();
    std::ifstream in(filePath(), std::ios::binary);
    if (!in) return;
    std::string line;
    Key* current = nullptr;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
        std::string path;
        if (!unescape(line.substr(1, line.size() - 2), path)) continue;
        current = &ensureKey(path);
        continue;
      }
      if (!current || line.empty() || line[0] != '"') continue;
      std::size_t close = findQuote(line, 1);
      if (close == std::string::npos || close + 1 >= line.size() || line[close + 1] != '=')
        continue;
      std::string name, bytes;
      if (!unescape(line.substr(1, close - 1), name)) continue;
      std::size_t colon = line.find(':', close + 2);
      if (colon == std::string::npos || colon + 1 >= line.size() || line[colon + 1] != '"' ||
          line.back() != '"')
        continue;
      const DWORD type = static_cast<DWORD>(std::strtoul(line.c_str() + close + 2, nullptr, 10));
      if (!unescape(line.substr(colon + 2, line.size() - colon - 3), bytes)) continue;
      Value& v = current->values[lowered(name)];
      v.name = name;
      v.type = type;
      v.data.assign(bytes.begin(), bytes.end());
    }
  }

  // Writes everything back (file mode); false when the file cannot be written.
  bool save() {
    if (!fileBacked) return true;
    const std::string home = w32::homeFolder();
    makeFolders(home);
    const std::string path = filePath();
    const std::string temp = path + ".tmp";
    {
      std::ofstream out(temp, std::ios::binary | std::ios::trunc);
      if (!out) return false;
      for (const auto& k : keys) {
        if (k.first.empty()) continue;
        out << '[' << escape(k.second.path) << "]\n";
        for (const auto& v : k.second.values) {
          out << '"' << escape(v.second.name) << "\"=" << v.second.type << ":\""
              << escape(std::string(v.second.data.begin(), v.second.data.end())) << "\"\n";
        }
      }
      if (!out.flush()) return false;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
  }

  Key& ensureKey(const std::string& path) {
    // Every key above a key exists too.
    std::string prefix;
    std::size_t start = 0;
    while (true) {
      std::size_t sep = path.find('\\', start);
      prefix = path.substr(0, sep);
      Key& k = keys[lowered(prefix)];
      if (k.path.empty()) k.path = prefix;
      if (sep == std::string::npos) return k;
      start = sep + 1;
    }
  }

  Key* findKey(const std::string& path) {
    auto it = keys.find(lowered(path));
    return it == keys.end() ? nullptr : &it->second;
  }

 private:
  static void makeFolders(const std::string& folder) {
    for (std::size_t i = 1; i <= folder.size(); ++i) {
      if (i == folder.size() || folder[i] == '/') ::mkdir(folder.substr(0, i).c_str(), 0700);
    }
  }
  static std::string escape(const std::string& bytes) {
    std::string out;
    char hex[8];
    for (unsigned char c : bytes) {
      if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
        out += static_cast<char>(c);
      } else {
        std::snprintf(hex, sizeof hex, "\\x%02x", c);
        out += hex;
      }
    }
    return out;
  }
  static bool unescape(const std::string& text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '\\') {
        out += text[i];
        continue;
      }
      if (i + 3 >= text.size()) return false;
      if (text[i + 1] != 'x' || !std::isxdigit(static_cast<unsigned char>(text[i + 2])) ||
          !std::isxdigit(static_cast<unsigned char>(text[i + 3])))
        return false;
      out += static_cast<char>(std::strtoul(text.substr(i + 2, 2).c_str(), nullptr, 16));
      i += 3;
    }
    return true;
  }
  // The closing quote of a quoted field starting after `from` (escapes never
  // contain a quote, so the first one closes it).
  static std::size_t findQuote(const std::string& line, std::size_t from) {
    return line.find('"', from);
  }
};

Registry& registry() {
  static Registry r;
  return r;
}

OpenKey* handleOf(HKEY key) {
  if (key == HKEY_CURRENT_USER || !key) return nullptr;
  return reinterpret_cast<OpenKey*>(key);
}

// The lowered path of an open key or the root; false for a bad handle.
bool pathOf(HKEY key, std::string& path) {
  if (key == HKEY_CURRENT_USER) {
    path.clear();
    return true;
  }
  OpenKey* open = handleOf(key);
  if (!open) return false;
  path = open->path;
  return true;
}

HKEY newHandle(const std::string& path, REGSAM access) {
  return reinterpret_cast<HKEY>(new OpenKey{lowered(path), access});
}

}  // namespace

namespace w32 {

void useMemoryRegistry() {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.fileBacked = false;
  r.keys.clear();
}

void useFileRegistry() {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.fileBacked = true;
  r.keys.clear();
}

void setRegistryWritable(bool writable) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.writable = writable;
}

}  // namespace w32

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  std::string parent;
  if (!pathOf(key, parent)) return ERROR_INVALID_HANDLE;
  r.load();
  const std::string path = joinKey(parent, subKey);
  if (!path.empty() && !r.findKey(path)) return ERROR_FILE_NOT_FOUND;
  *result = newHandle(path, access);
  return ERROR_SUCCESS;
}

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options,
                     REGSAM access, LPSECURITY_ATTRIBUTES security, PHKEY result,
                     LPDWORD disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  std::string parent;
  if (!pathOf(key, parent)) return ERROR_INVALID_HANDLE;
  r.load();
  // Paths are kept as the caller wrote them: join onto the stored spelling.
  if (Key* k = parent.empty() ? nullptr : r.findKey(parent)) parent = k->path;
  const std::string path = joinKey(parent, subKey);
  if (path.empty() || r.findKey(path)) {
    if (disposition) *disposition = REG_OPENED_EXISTING_KEY;
  } else {
    if (!r.writable) return ERROR_ACCESS_DENIED;
    r.ensureKey(path);
    if (!r.save()) return ERROR_WRITE_FAULT;
    if (disposition) *disposition = REG_CREATED_NEW_KEY;
  }
  *result = newHandle(path, access);
  return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                      LPDWORD dataSize) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  OpenKey* open = handleOf(key);
  if (!open) return ERROR_INVALID_HANDLE;
  if (!(open->access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  if (data && !dataSize) return ERROR_INVALID_PARAMETER;
  r.load();
  Key* k = r.findKey(open->path);
  if (!k) return ERROR_FILE_NOT_FOUND;
  auto it = k->values.find(lowered(valueName ? valueName : ""));
  if (it == k->values.end()) return ERROR_FILE_NOT_FOUND;
  const Value& v = it->second;
  if (type) *type = v.type;
  const DWORD size = static_cast<DWORD>(v.data.size());
  if (data) {
    if (*dataSize < size) {
      *dataSize = size;
      return ERROR_MORE_DATA;
    }
    if (size) std::memcpy(data, v.data.data(), size);
  }
  if (dataSize) *dataSize = size;
  return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD size) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  OpenKey* open = handleOf(key);
  if (!open) return ERROR_INVALID_HANDLE;
  if (!(open->access & KEY_SET_VALUE) || !r.writable) return ERROR_ACCESS_DENIED;
  if (!data && size) return ERROR_INVALID_PARAMETER;
  r.load();
  Key* k = r.findKey(open->path);
  if (!k) return ERROR_FILE_NOT_FOUND;  // deleted meanwhile
  const std::string name = valueName ? valueName : "";
  Value& v = k->values[lowered(name)];
  if (v.name.empty()) v.name = name;
  v.type = type;
  v.data.assign(data, data + size);
  return r.save() ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

LONG RegDeleteValueA(HKEY key, LPCSTR valueName) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  OpenKey* open = handleOf(key);
  if (!open) return ERROR_INVALID_HANDLE;
  if (!(open->access & KEY_SET_VALUE) || !r.writable) return ERROR_ACCESS_DENIED;
  r.load();
  Key* k = r.findKey(open->path);
  if (!k || !k->values.erase(lowered(valueName ? valueName : ""))) return ERROR_FILE_NOT_FOUND;
  return r.save() ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

LONG RegCloseKey(HKEY key) {
  if (key == HKEY_CURRENT_USER) return ERROR_SUCCESS;
  OpenKey* open = handleOf(key);
  if (!open) return ERROR_INVALID_HANDLE;
  delete open;
  return ERROR_SUCCESS;
}
