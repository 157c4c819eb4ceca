// The effect's state as a host reaches it: the plug-in's own chunk (the first
// the library lists, before its MIDI and complete-controls chunks), fetched
// and restored as whole host chunk records.
#pragma once

#include "simhost/SimHost.h"

#include <string>
#include <vector>

namespace vltool {

/// The ID of the instance's own chunk; throws ToolError when it has none.
OSType pluginChunk(const simhost::Instance& instance);
/// The record of the plug-in chunk as the host saves it.
std::vector<unsigned char> pluginRecord(simhost::Instance& instance);
/// The JSON text of the state the instance holds now.
std::string stateText(simhost::Instance& instance);
/// Restores a plug-in chunk record; throws ToolError naming what ("the bank
/// b.vlb") when the module refuses it.
void setPluginRecord(simhost::Instance& instance, const std::vector<unsigned char>& record,
                     const std::string& what);

} // namespace vltool
