// The tool's command line: `vibrolune-host render [IN] OUT [options]`,
// `vibrolune-host screenshot OUT.png [options]`, `vibrolune-host info
// [options]`, and --help for each. Options are written
// `--name VALUE` or `--name=VALUE`; `--` ends them. Parsing checks every
// value's form and range and throws UsageError with one line to show.
#pragma once

#include "simhost/tool/Actions.h"
#include "simhost/tool/Values.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vltool {

/// What makes an instance and sets its state: shared by every command that
/// runs the effect (see Session.h).
struct SetupOptions {
    std::optional<uint32_t> type; ///< RTMN or RTST; unset: the command's default
    std::optional<int32_t> rate;  ///< unset: the command's default (render: the input's)
    double tempo = 120.0;
    Meter meter;
    std::optional<int32_t> program;
    std::string bank;
    std::string preset;
    std::vector<Setting> settings; ///< in command-line order
    std::string loadProject;
};

struct RenderOptions : SetupOptions {
    std::string input;            ///< empty: the built-in test signal
    std::string output;
    bool testSignal = false;      ///< --test-signal: OUT alone, and it may hold audio already
    int32_t block = 512;
    std::string format;           ///< empty: the input's format
    double tailSeconds = 2.0;
    bool latencyCompensation = true;
    std::optional<int32_t> note;
    std::string sideChain;
    std::string saveProject;
    std::vector<Action> actions;  ///< --do, in the editor window before the render
};

struct ScreenshotOptions : SetupOptions {
    std::string output;
    std::optional<int32_t> layout;  ///< 0 compact, 1 full; unset: the layout the state names
    std::vector<Action> actions;    ///< --do, in order
    std::string saveProject;        ///< the host's chunks after the actions
};

struct InfoOptions {
    bool json = false;
    uint32_t type = 0x52545354; // RTST
    int32_t rate = 44100;
};

struct Command {
    enum Kind { Help, Render, Info, Screenshot };
    Kind kind = Help;
    std::string helpText; ///< Help: what to print on standard output
    std::string module;   ///< --module, empty: the module built with the tool
    RenderOptions render;
    InfoOptions info;
    ScreenshotOptions screenshot;
};

Command parseCommandLine(const std::vector<std::string>& arguments);

extern const std::string kMainHelp;
extern const std::string kRenderHelp;
extern const std::string kInfoHelp;
extern const std::string kScreenshotHelp;
/// The lines of --help that describe the set-up options, for every command
/// that takes them.
extern const std::string kSetupOptionsHelp;

} // namespace vltool
