// Windows paths mapped onto this file system (see winpath.h).
#include "winpath.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdlib>

#include "winhost.h"

namespace w32 {

// Maps drive-letter and backslash paths into one folder of the host and hands the result to the
// ordinary C file calls. Each wrapper refuses a null path, then sends it through mapPath. For a
// drive path mapPath asks homeFolder again at every call, so a changed environment variable takes
// effect at once.
std::string homeFolder() {
  const char* home = std::getenv("VIBROLUNE_HOME");
  if (home && *home) return home;
  const char* user = std::getenv("HOME");
  return std::string(user && *user ? user : ".") + "/.vibrolune";
}

std::string mapPath(const char* path) {
  if (!path) return std::string();
  std::string out;
  const char* rest = path;
  // "C:\Data\a.txt" becomes homeFolder() + "/drive_c/Data/a.txt"; a path without a drive letter
  // only has its backslashes turned.
  if (std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') {
    out = homeFolder() + "/drive_";
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(path[0])));
    rest = path + 2;
    // "C:" and "C:name" both lie in the drive's top folder.
    if (*rest != '\\' && *rest != '/' && *rest) out += '/';
  }
  for (; *rest; ++rest) out += (*rest == '\\') ? '/' : *rest;
  return out;
}

std::FILE* fopen(const char* path, const char* mode) {
  if (!path || !mode) return nullptr;
  return ::fopen(mapPath(path).c_str(), mode);
}

int remove(const char* path) {
  if (!path) return -1;
  return ::remove(mapPath(path).c_str());
}

DIR* opendir(const char* path) {
  if (!path) return nullptr;
  return ::opendir(mapPath(path).c_str());
}

bool isDirectory(const char* path) {
  if (!path) return false;
  struct stat info;
  return ::stat(mapPath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace w32
