// Files as the tool reads and replaces them. A replaced file never exists
// half-written: the content goes to a new temporary file beside the target
// (created exclusively, so no existing file or link is followed) and takes
// the target's name by one rename when it is complete. A failure, an
// exception or an interrupting signal removes the temporary file, and a file
// already under the target's name keeps its old content. State files are
// read whole, regular files only, with a hard limit on their size.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace vltool {

class AtomicFile {
public:
    /// Creates the temporary file for path, with `mode` (or the mode a newly
    /// created file gets); throws ToolError when the folder cannot take it.
    explicit AtomicFile(const std::string& path, std::optional<mode_t> mode = std::nullopt);
    /// Removes the temporary file unless committed.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    /// The open temporary file; closed by commit or destruction.
    int descriptor() const { return fd; }
    const std::string& temporaryPath() const { return temporary; }
    /// Writes bytes at the end of the temporary file; throws ToolError.
    void write(const std::vector<unsigned char>& bytes);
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

/// The text of a failed call's errno for messages: "no such file",
/// "permission denied", ..., in the tool's words where it has some.
std::string errnoText(int error);

/// Reads the whole regular file at path, of at most maxBytes whatever its
/// size says (a file that grows while it is read is cut off there and
/// refused). Folders, FIFOs, devices and sockets are refused without being
/// read or waited for. `what` names the file in messages ("the bank file").
/// Throws ToolError.
std::vector<unsigned char> readWholeFile(const std::string& path, const std::string& what,
                                         size_t maxBytes = size_t{64} << 20);

/// What a path that is not a regular file is, for messages: "a folder", "a
/// FIFO", "a device", "a socket"; empty for a regular file.
std::string kindOfSpecialFile(mode_t mode);

} // namespace vltool
