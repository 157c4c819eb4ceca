// What the tool shows on standard error while the module is loaded.
#pragma once

#include <chrono>
#include <cstddef>

namespace vltool {

/// While alive, the module's writes to standard error pass through a filter
/// that drops exactly its per-block transport line ("bar: B, beat: b, ticks:
/// T", one for every render call, B, b and T whole numbers) and forwards
/// every other byte, so a render does not bury the tool's own messages. The
/// filter runs in a process of its own, so that whatever the module writes
/// before the tool dies (a sanitizer's report, an abort message) still
/// reaches the real standard error. The tool writes to toolStream()
/// meanwhile.
class ModuleStderrFilter {
public:
    ModuleStderrFilter();
    /// Ends the filter once it has forwarded everything written before.
    ~ModuleStderrFilter();
    ModuleStderrFilter(const ModuleStderrFilter&) = delete;
    ModuleStderrFilter& operator=(const ModuleStderrFilter&) = delete;

    /// The real standard error.
    int toolStream() const { return saved >= 0 ? saved : 2; }

private:
    int saved = -1;
    int forwarder = -1; ///< the filter's process
};

/// True when text[0..length) is the whole per-block transport line,
/// "bar: B, beat: b, ticks: T" and its line feed; `prefix` tells whether it
/// is at least the start of one.
bool isTransportLine(const char* text, size_t length, bool* prefix = nullptr);

/// "rendering NN%" on a terminal, for renders that run longer than half a
/// second; nothing when standard error is not a terminal.
class Progress {
public:
    Progress(int fd, size_t total);
    ~Progress();
    void update(size_t done);

private:
    int fd;
    size_t total;
    bool terminal;
    bool shown = false;
    int lastPercent = -1;
    std::chrono::steady_clock::time_point start;
    std::chrono::steady_clock::time_point lastShown;
};

} // namespace vltool
