// Output files that never exist half-written: the content goes to a new
// temporary file beside the target (created exclusively, so no existing file
// or link is followed) and takes the target's name by one rename when it is
// complete. A failure, an exception or an interrupting signal removes the
// temporary file, and a file already under the target's name keeps its old
// content.
#pragma once

#include <string>
#include <vector>

namespace vltool {

class AtomicFile {
public:
    /// Creates the temporary file for path; throws ToolError when the folder
    /// cannot take it.
    explicit AtomicFile(const std::string& path);
    /// Removes the temporary file unless committed.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    /// The open temporary file; closed by commit or destruction.
    int descriptor() const { return fd; }
    const std::string& temporaryPath() const { return temporary; }
    /// Flushes the file to disk, closes it and renames it to the target;
    /// throws ToolError (and removes it) on failure.
    void commit();

private:
    std::string target;
    std::string temporary;
    int fd = -1;
    bool committed = false;
};

/// Writes bytes to path through an AtomicFile.
void writeFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes);

/// Reads a whole file of at most maxBytes; throws ToolError naming what
/// (e.g. "bank") on failure.
std::vector<unsigned char> readWholeFile(const std::string& path, const std::string& what,
                                         size_t maxBytes = size_t{64} << 20);

} // namespace vltool
