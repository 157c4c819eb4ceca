// Failures the command-line tool reports to its user: one line on standard
// error and a non-zero exit status.
#pragma once

#include <stdexcept>
#include <string>

namespace vltool {

/// A failure while doing what was asked (a missing file, a refused value):
/// exit status 1.
struct ToolError : std::runtime_error {
    explicit ToolError(const std::string& message) : std::runtime_error(message) {}
};

/// A command line that cannot be understood: exit status 2.
struct UsageError : ToolError {
    explicit UsageError(const std::string& message) : ToolError(message) {}
};

} // namespace vltool
