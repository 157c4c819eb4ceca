// The set-up every command that runs the effect shares: the set-up options
// turned into the module loaded through its entry points by the simulated
// host, one instance of the chosen type at the chosen rate, the host's
// transport, and the state and controls applied as a user sets them in a
// host. The files the options name are read and checked before the module
// is loaded, so a bad file costs nothing.
#pragma once

#include "simhost/SimHost.h"
#include "simhost/tool/Console.h"
#include "simhost/tool/Options.h"
#include "simhost/tool/Parameters.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vltool {

/// The state files of the set-up options, read and checked.
struct StateFiles {
    std::optional<simhost::Project> project;
    std::vector<unsigned char> bank;
    std::string presetText;
};

/// Reads and checks every file the options name; throws ToolError.
StateFiles readStateFiles(const SetupOptions& options);

/// A loaded module and one instance, set up. While a session lives, the
/// module's standard error passes through a ModuleStderrFilter.
class Session {
public:
    /// Loads and opens the module, sets the transport (tempo and meter of the
    /// options, at rate), makes the instance and applies, in this order, the
    /// project, the bank, the program, the preset and each setting. Every
    /// setting's name and value is checked before the first is set. Throws
    /// ToolError or simhost::HostError.
    Session(const std::string& modulePath, const SetupOptions& options, const StateFiles& files, uint32_t type,
            int32_t rate);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    simhost::Module& module() { return *loaded; }
    simhost::Instance& instance() { return *made; }
    const Parameters& parameters() const { return *params; }
    int32_t rate() const { return sampleRate; }
    /// The real standard error, for the tool's own messages.
    int toolStream() const { return filter.toolStream(); }

    /// The latency the host compensates: asked twice, because the plug-in
    /// answers each query with what it computed at the previous one.
    int32_t latency();

private:
    ModuleStderrFilter filter;
    std::unique_ptr<simhost::Module> loaded;
    std::unique_ptr<simhost::Instance> made;
    std::unique_ptr<Parameters> params;
    int32_t sampleRate;
};

} // namespace vltool
