// The tool's commands as a host carries them out, each on a Session (the
// module loaded through its entry points, an instance set up as the options
// say) and audio rendered in real-time blocks.
#pragma once

#include "simhost/tool/Options.h"

#include <string>

namespace vltool {

/// `render`: reads, renders and writes as the options say. Throws ToolError
/// (or simhost::HostError from the module).
void runRender(const RenderOptions& options, const std::string& modulePath);

/// `info`: the listing on standard output, as text or JSON.
void runInfo(const InfoOptions& options, const std::string& modulePath);

} // namespace vltool
