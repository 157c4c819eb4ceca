// The include-edge check on small trees made for each case: a clean tree
// passes, and each kind of bad include is reported with its file, line and
// edge, and fails the check.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/IncludeEdges.h"

namespace fs = std::filesystem;

namespace {

// The rows for platform/win32 and dsp are empty on purpose: those folders may include nothing
// outside themselves. The tool row allows one header and not its whole folder, and "." in the
// search line makes names relative to the root resolve.
const char* const kTable =
    "Prose around the block is ignored.\n"
    "```edges\n"
    "# folder: what it may include\n"
    "search: . platform/win32\n"
    "platform/win32:\n"
    "dsp:\n"
    "framework: platform/win32\n"
    "effect: framework dsp\n"
    "tool: framework/JSON.h\n"
    "```\n";

// The clean tree every case starts from.
const std::map<std::string, std::string> kCleanTree = {
    {"platform/win32/windows.h", "#pragma once\n#include <cstdint>\n"},
    {"dsp/EQ.h", "#pragma once\n#include <vector>\n"},
    {"dsp/EQ.cpp", "#include \"dsp/EQ.h\"\n#include \"EQ.h\"\n#include <cmath>\n"},
    {"framework/JSON.h", "#pragma once\n"},
    {"framework/PlugBase.h", "#pragma once\n#include <windows.h>\n#include \"framework/JSON.h\"\n"},
    {"effect/Plug.cpp", "#include \"framework/PlugBase.h\"\n  #  include \"dsp/EQ.h\"\n"},
    {"tool/main.cpp", "#include \"framework/JSON.h\"\n#include \"no/such/header.h\"\n"},
    {"build/CMakeCache.txt", ""},
    {"build/gen/Generated.cpp", "#include \"framework/PlugBase.h\"\n"},
    {"dsp/notes.txt", "#include \"framework/PlugBase.h\"\n"},
};

// Gives each test its own copy of the clean tree and the table on disk. A test changes it with
// write and runs the checker through check, which returns the exit code and replaces the report
// text.
class IncludeEdges : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vl_edges_XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs the string's writable buffer, and
    // root can be set only afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
    for (const auto& file : kCleanTree) write(file.first, file.second);
    write("ARCHITECTURE.md", kTable);
  }
  void TearDown() override { fs::remove_all(root); }

  void write(const std::string& path, const std::string& text) {
    fs::create_directories((root / path).parent_path());
    // The temporary stream closes at the end of this statement, so the text is on disk before a
    // check reads it. An existing file is truncated, which lets a test replace the table.
    std::ofstream(root / path) << text;
  }
  int check(std::string& report) {
    std::ostringstream out;
    const int result = include_edges::checkTree(root.string(), (root / "ARCHITECTURE.md").string(), out);
    report = out.str();
    return result;
  }

  fs::path root;
};

// The tree also holds things that must stay silent: a header found nowhere, a forbidden include in
// a .txt file, and one under build, which is skipped for its CMakeCache.txt.
TEST_F(IncludeEdges, TheCleanTreePasses) {
  std::string report;
  EXPECT_EQ(check(report), 0);
  EXPECT_EQ(report, "");
}

TEST_F(IncludeEdges, EachBadIncludeIsReportedAndFailsTheCheck) {
  struct Case {
    const char* what;
    const char* path;
    const char* text;
    const char* report;
  } cases[] = {
      {"a folder reaching up a layer", "dsp/Bad.h", "#pragma once\n\n#include \"framework/PlugBase.h\"\n",
       "dsp/Bad.h:3: includes framework/PlugBase.h: dsp may not include framework\n"},
      {"a platform header by its bare name", "dsp/Window.cpp", "#include <windows.h>\n",
       "dsp/Window.cpp:1: includes platform/win32/windows.h: dsp may not include platform/win32\n"},
      {"an edge allowed only one layer down, not two", "effect/Win.cpp", "#include \"windows.h\"\n",
       "effect/Win.cpp:1: includes platform/win32/windows.h: effect may not include platform/win32\n"},
      {"a header beside the one allowed", "tool/Base.cpp", "#include \"framework/PlugBase.h\"\n",
       "tool/Base.cpp:1: includes framework/PlugBase.h: tool may not include framework\n"},
      {"a folder the table does not know", "extra/New.cpp", "#include \"dsp/EQ.h\"\n",
       "extra/New.cpp: the folder extra has no row in the table\n"},
  };
  // Each case adds a single file and compares the whole report, so an extra finding fails it as
  // surely as a missing one.
  for (const Case& c : cases) {
    write(c.path, c.text);
    std::string report;
    EXPECT_EQ(check(report), 1) << c.what;
    EXPECT_EQ(report, c.report) << c.what;
    // Back to the clean tree for the next case.
    const fs::path added = root / c.path;
    fs::remove(added);
    // Only the folder "extra" is empty at this point; the other folders still hold their clean
    // files.
    if (fs::is_empty(added.parent_path())) fs::remove(added.parent_path());
  }
}

TEST_F(IncludeEdges, AMissingOrBrokenTableIsAnError) {
  const std::pair<const char*, const char*> cases[] = {
      {"no block\n", "no ```edges block"},
      {"```edges\ndsp:\n", "the ```edges block is not closed"},
      {"```edges\ndsp framework\n```\n", "line 2: expected \"folder: allowed ...\""},
      {"```edges\ndsp:\ndsp: framework\n```\n", "line 3: a second row for dsp"},
  };
  for (const auto& c : cases) {
    write("ARCHITECTURE.md", c.first);
    std::string report;
    EXPECT_EQ(check(report), 2) << c.first;
    // Searched for and not compared whole, because the report starts with the table's path in a
    // temporary folder.
    EXPECT_NE(report.find(c.second), std::string::npos) << report;
  }
}

}  // namespace
