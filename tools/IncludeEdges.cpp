/*
 * Checks which folders of a source tree include which others, against a table of allowed edges.
 * checkTree parses the table first and stops if that fails, then walks the sorted source files,
 * finds the row that owns each one, and scans it line by line for include directives. Each name is
 * resolved to a file in the tree, whose owning row is then compared with the includer's. The
 * helpers pass paths as text relative to the root with '/' separators, and an empty string stands
 * for the root where a folder is meant but for "not in the tree" where a file is.
 */
#include "tools/IncludeEdges.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace include_edges {

namespace {

std::string trimmed(const std::string& text) {
  // Carriage returns count as blanks, so a table with CRLF line ends still matches its fences.
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// "a/b/" and "./a/b" name the folder "a/b"; "." and "" name the root.
std::string folderName(std::string name) {
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  if (name.rfind("./", 0) == 0) name.erase(0, 2);
  return name == "." ? "" : name;
}

bool isSource(const fs::path& path) {
  static const std::set<std::string> kinds = {".h", ".hpp", ".c", ".cc", ".cpp"};
  return kinds.count(path.extension().string()) != 0;
}

// The '/' test keeps "dsp" from claiming "dsp2/a.h". An empty folder, written "." in the table,
// holds every path.
bool isInside(const std::string& path, const std::string& folder) {
  return folder.empty() || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                            path[folder.size()] == '/');
}

// The row whose folder holds `path` most closely; -1 for none.
int ownerOf(const Table& table, const std::string& path) {
  int best = -1;
  for (size_t i = 0; i < table.rows.size(); ++i) {
    const std::string& folder = table.rows[i].folder;
    // With rows "tests" and "tests/host", the file "tests/host/a.cpp" goes to the second. A row
    // for the root has length 0 and so wins only when no other row fits.
    if (isInside(path, folder) && (best < 0 || folder.size() > table.rows[best].folder.size()))
      best = static_cast<int>(i);
  }
  return best;
}

// `path` relative to `root` with '/' separators, or "" when it lies outside.
std::string relativeTo(const fs::path& root, const fs::path& path) {
  // Works on the text of the paths without following links, so root must already be absolute and
  // normalized, as checkTree makes it. A path outside the root comes out starting with "..".
  const fs::path relative = path.lexically_normal().lexically_relative(root);
  const std::string text = relative.generic_string();
  if (text.empty() || text == "." || text.rfind("..", 0) == 0) return {};
  return text;
}

bool isBuildOrHidden(const fs::path& folder) {
  const std::string name = folder.filename().string();
  return (!name.empty() && name[0] == '.') || fs::exists(folder / "CMakeCache.txt");
}

std::vector<fs::path> sourceFiles(const fs::path& root) {
  std::vector<fs::path> files;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, error); it != fs::recursive_directory_iterator();
       it.increment(error)) {
    if (error) break;
    if (it->is_directory(error)) {
      // Must happen before the iterator advances, which would otherwise enter the folder. The root
      // itself is never tested, as the walk yields only what lies below it.
      if (isBuildOrHidden(it->path())) it.disable_recursion_pending();
    } else if (it->is_regular_file(error) && isSource(it->path())) {
      files.push_back(it->path());
    }
  }
  // Directory order is unspecified; sorting keeps reports stable and fixes which file stands for a
  // folder without a row.
  std::sort(files.begin(), files.end());
  return files;
}

// The file an include names, relative to the root; "" when it is not in the
// tree (a system or library header).
std::string resolve(const fs::path& root, const Table& table, const fs::path& includer, bool quoted,
                    const std::string& name) {
  std::error_code error;
  std::vector<fs::path> candidates;
  if (quoted) candidates.push_back(includer.parent_path() / name);
  for (const std::string& folder : table.search) candidates.push_back(root / folder / name);
  // The first file that exists ends the search, even if it lies outside the root; relativeTo then
  // gives "" and the include goes unchecked.
  for (const fs::path& candidate : candidates)
    if (fs::is_regular_file(candidate, error)) return relativeTo(root, candidate);
  return {};
}

// Entries match whole strings: either the folder of the row that owns the target or the header's
// full path. Allowing "framework" does not cover a folder below it that has its own row.
bool allows(const Row& row, const std::string& targetFolder, const std::string& targetPath) {
  for (const std::string& entry : row.allowed)
    if (entry == targetFolder || entry == targetPath) return true;
  return false;
}

std::string shown(const std::string& folder) { return folder.empty() ? "." : folder; }

// The name of an include directive on `line` ("#include <x>" or "#include
// \"x\"", blanks allowed around '#'), with `quoted` telling which form; false
// for any other line.
bool includeOf(const std::string& line, std::string& name, bool& quoted) {
  size_t p = line.find_first_not_of(" \t");
  if (p == std::string::npos || line[p] != '#') return false;
  p = line.find_first_not_of(" \t", p + 1);
  if (p == std::string::npos || line.compare(p, 7, "include") != 0) return false;
  // The next character after the word must open the name, so "#include_next <x>" and an include of
  // a macro are passed over.
  p = line.find_first_not_of(" \t", p + 7);
  if (p == std::string::npos || (line[p] != '"' && line[p] != '<')) return false;
  quoted = line[p] == '"';
  const size_t close = line.find(quoted ? '"' : '>', p + 1);
  if (close == std::string::npos || close == p + 1) return false;
  name = line.substr(p + 1, close - p - 1);
  return true;
}

}  // namespace

bool parseTable(const std::string& text, Table& table, std::string& error) {
  table = Table();
  std::istringstream in(text);
  std::string line;
  bool inBlock = false, found = false;
  int number = 0;
  while (std::getline(in, line)) {
    // Counts the lines outside the block too, so that messages give the line in the file.
    ++number;
    const std::string content = trimmed(line);
    if (!inBlock) {
      // A later block is read as well and adds to the same table.
      if (content == "```edges") inBlock = found = true;
      continue;
    }
    if (content == "```") {
      inBlock = false;
      continue;
    }
    if (content.empty() || content[0] == '#') continue;
    const auto colon = content.find(':');
    if (colon == std::string::npos) {
      error = "line " + std::to_string(number) + ": expected \"folder: allowed ...\"";
      return false;
    }
    std::istringstream values(content.substr(colon + 1));
    std::vector<std::string> entries;
    for (std::string entry; values >> entry;) entries.push_back(folderName(entry));
    // Keys are normalized before the duplicate check, so "./dsp" and "dsp/" collide with "dsp".
    // The key "search" may repeat, and its folders are appended in order.
    const std::string key = folderName(trimmed(content.substr(0, colon)));
    if (key == "search") {
      table.search.insert(table.search.end(), entries.begin(), entries.end());
    } else {
      for (const Row& row : table.rows)
        if (row.folder == key) {
          error = "line " + std::to_string(number) + ": a second row for " + shown(key);
          return false;
        }
      table.rows.push_back({key, entries});
    }
  }
  if (!found) {
    error = "no ```edges block";
    return false;
  }
  if (inBlock) {
    error = "the ```edges block is not closed";
    return false;
  }
  return true;
}

int checkTree(const std::string& rootText, const std::string& tablePath, std::ostream& out) {
  std::ifstream tableFile(tablePath);
  const std::string tableText((std::istreambuf_iterator<char>(tableFile)), std::istreambuf_iterator<char>());
  Table table;
  std::string error;
  // The buffer iterators leave the stream's state alone, so tableFile still tells only whether the
  // file opened.
  if (!tableFile || !parseTable(tableText, table, error)) {
    out << tablePath << ": " << (tableFile ? error : "cannot be read") << "\n";
    return 2;
  }

  const fs::path root = fs::absolute(rootText).lexically_normal();
  std::set<std::string> unlistedFolders;
  int findings = 0;
  for (const fs::path& file : sourceFiles(root)) {
    const std::string path = relativeTo(root, file);
    const int owner = ownerOf(table, path);
    if (owner < 0) {
      const std::string folder = fs::path(path).parent_path().generic_string();
      // Reported once for each parent folder, at its first file; the includes of such files are
      // not checked.
      if (unlistedFolders.insert(folder).second) {
        out << path << ": the folder " << shown(folder) << " has no row in the table\n";
        ++findings;
      }
      continue;
    }
    const Row& row = table.rows[owner];
    std::ifstream in(file);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      ++number;
      std::string name;
      bool quoted = false;
      if (!includeOf(line, name, quoted)) continue;
      const std::string target = resolve(root, table, file, quoted, name);
      if (target.empty()) continue;
      const int targetOwner = ownerOf(table, target);
      // Compares owning rows and not parent folders, so a subfolder without its own row may be
      // included freely from the rest of its row.
      if (targetOwner == owner) continue;
      const std::string targetFolder = targetOwner < 0 ? std::string() : table.rows[targetOwner].folder;
      // A target under no row is a finding even if the includer's row names that very header.
      if (targetOwner >= 0 && allows(row, targetFolder, target)) continue;
      out << path << ":" << number << ": includes " << target << ": " << shown(row.folder)
          << " may not include "
          << (targetOwner < 0 ? "a folder without a row" : shown(targetFolder)) << "\n";
      ++findings;
    }
  }
  // The count is not returned, because an exit status keeps only 8 bits and 256 findings would
  // read as 0.
  return findings == 0 ? 0 : 1;
}

}  // namespace include_edges
