// `vibrolune-host screenshot`: the effect's editor opened in a host window,
// the user's actions run in it, and the window as it then shows written out
// as a PNG picture.
#pragma once

#include "simhost/tool/Options.h"

#include <string>

namespace vltool {

/// Sets up a session as `render` does, opens the editor window (in the
/// layout asked for), idles one editor tick, runs the actions, and writes
/// the picture, every shot and the project after the actions. Throws
/// ToolError (or simhost::HostError from the module).
void runScreenshot(const ScreenshotOptions& options, const std::string& modulePath);

} // namespace vltool
