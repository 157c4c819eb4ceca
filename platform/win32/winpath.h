// Windows paths on this file system, the way a compatibility layer maps them:
// drive X: is the folder $VIBROLUNE_HOME/drive_x (letter in lower case) and
// backslashes are separators. System code keeps the Windows paths it is given
// and opens files and folders through these functions. Names are not folded
// to one case: "Bank.vlb" and "bank.vlb" are different files here.
#pragma once

#include <dirent.h>

#include <cstdio>
#include <string>

namespace w32 {

/// The file-system path for `path`: "C:\a\b" gives homeFolder()/drive_c/a/b;
/// a path without a drive keeps its form with backslashes turned into
/// slashes. Null gives an empty text.
std::string mapPath(const char* path);

/// fopen of the mapped path.
std::FILE* fopen(const char* path, const char* mode);
/// remove of the mapped path.
int remove(const char* path);
/// opendir of the mapped path; read it with readdir and close it with closedir.
DIR* opendir(const char* path);
/// True when the mapped path is a folder.
bool isDirectory(const char* path);

}  // namespace w32
