// The registry below HKEY_CURRENT_USER, kept in memory or in one text file.
//
// File form (homeFolder()/registry.txt), one entry a line, close to a .reg file:
//   [SOFTWARE\Maker\Product]            a key
//   "valueName"=1:"text bytes"          a value of the key above: type number, bytes
// In quoted fields '\' and '"' are escaped with a backslash; bytes outside
// printable ASCII are written as \xHH (in key lines too). The file is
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

  // Brings the file's content in (file mode). Lines that do not read are skipped.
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
        current = &ensureKey(unescapeKey(line.substr(1, line.size() - 2)));
        continue;
      }
      std::string name, bytes;
      std::size_t pos = 0;
      if (!current || !readQuoted(line, pos, name) || pos >= line.size() || line[pos] != '=')
        continue;
      char* end = nullptr;
      const unsigned long type = std::strtoul(line.c_str() + pos + 1, &end, 10);
      if (!end || *end != ':') continue;
      pos = static_cast<std::size_t>(end - line.c_str()) + 1;
      if (!readQuoted(line, pos, bytes) || pos != line.size()) continue;
      Value& v = current->values[lowered(name)];
      v.name = name;
      v.type = static_cast<DWORD>(type);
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
        out << '[' << escapeKey(k.second.path) << "]\n";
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
  static void appendHex(std::string& out, unsigned char c) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02x", c);
    out += hex;
  }
  static bool printable(unsigned char c) { return c >= 0x20 && c < 0x7f; }
  static std::string escape(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
      if (c == '"' || c == '\\') {
        out += '\\';
        out += static_cast<char>(c);
      } else if (printable(c)) {
        out += static_cast<char>(c);
      } else {
        appendHex(out, c);
      }
    }
    return out;
  }
  static std::string escapeKey(const std::string& path) {
    std::string out;
    for (unsigned char c : path) {
      if (printable(c)) out += static_cast<char>(c);
      else appendHex(out, c);
    }
    return out;
  }
  static int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }
  // \xHH is a byte; every other backslash stands for itself.
  static std::string unescapeKey(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\\' && i + 3 < text.size() &&
          text[i + 1] == 'x' && hexDigit(text[i + 2]) >= 0 && hexDigit(text[i + 3]) >= 0) {
        out += static_cast<char>(hexDigit(text[i + 2]) * 16 + hexDigit(text[i + 3]));
        i += 3;
      } else {
        out += text[i];
      }
    }
    return out;
  }
  // A quoted field starting at `pos`; `pos` ends after its closing quote.
  static bool readQuoted(const std::string& line, std::size_t& pos, std::string& out) {
    out.clear();
    if (pos >= line.size() || line[pos] != '"') return false;
    for (std::size_t i = pos + 1; i < line.size(); ++i) {
      const char c = line[i];
      if (c == '"') {
        pos = i + 1;
        return true;
      }
      if (c != '\\') {
        out += c;
        continue;
      }
      if (i + 1 >= line.size()) return false;
      const char e = line[i + 1];
      if (e == '"' || e == '\\') {
        out += e;
        i += 1;
      } else if (e == 'x' && i + 3 < line.size() && hexDigit(line[i + 2]) >= 0 &&
                 hexDigit(line[i + 3]) >= 0) {
        out += static_cast<char>(hexDigit(line[i + 2]) * 16 + hexDigit(line[i + 3]));
        i += 3;
      } else {
        return false;
      }
    }
    return false;  // no closing quote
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
