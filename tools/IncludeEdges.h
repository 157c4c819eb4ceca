// The include-edge check: reads every #include of the source tree and reports
// each one that crosses from one folder to another along an edge the table
// does not allow.
//
// The table is a fenced block "```edges" in a text file (ARCHITECTURE.md):
//
//   search: . tests platform/win32     folders an include name is looked up in
//   framework: platform/vst platform/win32
//   tests/host: simhost tests/support  one row per folder: what it may include
//   simhost/tool: simhost framework/JSON.h   a file allows that header alone
//
// Every source file (.h .hpp .c .cc .cpp) belongs to the longest row folder
// that holds it; a file under no row is reported. An include is resolved as
// the compiler would: beside the including file first, then in each search
// folder in order; a name found nowhere is a system or library header and is
// not checked. An include within the including file's own folder is always
// allowed. Folders holding a CMakeCache.txt (build trees) and hidden folders
// are not read.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace include_edges {

struct Row {
  std::string folder;
  std::vector<std::string> allowed;  ///< folders and single headers
};

struct Table {
  std::vector<std::string> search;
  std::vector<Row> rows;
};

/// Reads the "```edges" block of `text`; false with `error` set when there
/// is none or a line is malformed.
bool parseTable(const std::string& text, Table& table, std::string& error);

/// Checks the tree at `root` against the table in the file `tablePath`.
/// Writes one line per finding to `out` ("path:line: ..."), and answers the
/// process exit code: 0 clean, 1 findings, 2 unreadable table.
int checkTree(const std::string& root, const std::string& tablePath, std::ostream& out);

}  // namespace include_edges
