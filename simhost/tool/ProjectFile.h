// A saved host project (every chunk of one instance, as the host keeps them)
// in a file of its own. Layout, all numbers 32-bit little-endian:
//   "VLHP", version 1, type ID, chunk count, then per chunk: chunk ID, name
//   length, name bytes, record length, record bytes; nothing after.
// The reader checks every length against what is left of the file, so a cut
// or foreign file is refused whole.
#pragma once

#include "simhost/SimHost.h"

#include <string>
#include <vector>

namespace vltool {

std::vector<unsigned char> encodeProject(const simhost::Project& project);
/// Throws ToolError("SOURCE is not a project this tool saved: why") for
/// anything but a complete project file; source names the file
/// ("the project file p.vlhp").
simhost::Project decodeProject(const std::vector<unsigned char>& bytes, const std::string& source);

} // namespace vltool
