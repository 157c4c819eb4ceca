// The two commands as a host carries them out: the module loaded through its
// entry points by the simulated host, an instance made of the chosen type at
// the chosen rate, its state and controls set as a user would set them in a
// host, and audio rendered in real-time blocks.
#pragma once

#include "simhost/SimHost.h"
#include "simhost/tool/Options.h"

#include <cstdint>
#include <string>

namespace vltool {

/// The control of a parameter given by its enumeration name (kPitchShift),
/// its display name as the host shows it (Shift) or its number; throws
/// ToolError for any other name.
int32_t findParameterControl(const simhost::Instance& instance, const std::string& name);

/// The host control value that gives the parameter the setting's value: a
/// plain value in the parameter's units (through the control's own display
/// conversion, or along the parameter's curve for stepped controls), or a
/// 0..1 control position. Throws ToolError for a value that is not a number,
/// out of the control's range, or not a whole step where only steps exist.
int32_t controlValueFor(const simhost::Instance& instance, int32_t control, const Setting& setting);

/// `render`: reads, renders and writes as the options say. Throws ToolError
/// (or simhost::HostError from the module).
void runRender(const RenderOptions& options, const std::string& modulePath);

/// `info`: the listing on standard output, as text or JSON.
void runInfo(const InfoOptions& options, const std::string& modulePath);

} // namespace vltool
