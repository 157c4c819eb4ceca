// What the tool shows on standard error while the module is loaded.
#pragma once

#include <chrono>
#include <cstddef>
#include <thread>

namespace vltool {

/// While alive, the module's writes to standard error pass through a filter
/// that drops its per-block transport line ("bar: ..., beat: ..., ticks:
/// ...", one for every render call) and forwards every other line, so a
/// render does not bury the tool's own messages. The tool writes to
/// toolStream() meanwhile.
class ModuleStderrFilter {
public:
    ModuleStderrFilter();
    ~ModuleStderrFilter();
    ModuleStderrFilter(const ModuleStderrFilter&) = delete;
    ModuleStderrFilter& operator=(const ModuleStderrFilter&) = delete;

    /// The real standard error.
    int toolStream() const { return saved >= 0 ? saved : 2; }

private:
    void forward();
    int saved = -1;
    int readEnd = -1;
    std::thread reader;
};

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
