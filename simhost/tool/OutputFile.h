// The files a command writes, checked when they are named and written only
// when all of them are ready. What an output path names decides how it is
// written:
//   - a regular file, or a name not yet taken: through a temporary file
//     beside it and one rename (AtomicFile), keeping an existing file's mode;
//   - a symbolic link: followed (every link of a chain), and its target
//     written the same way, so the link stays a link;
//   - a device or a FIFO: opened in place and written as a stream, so
//     /dev/null stays /dev/null and a FIFO's reader gets the bytes;
//   - a folder, a socket, a missing folder: refused.
// Files are told apart by device and inode after following links, so one
// file under two names is still one file.
#pragma once

#include "simhost/tool/AtomicFile.h"

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace vltool {

/// Which file a path names, after following symbolic links.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string path; ///< the path the links lead to, with its folder resolved

    bool sameAs(const FileIdentity& other) const;
};

/// The identity of the file at path (which need not exist).
FileIdentity identify(const std::string& path);

/// The path that a chain of symbolic links starting at path leads to (path
/// itself when it is no link); throws ToolError for a loop.
std::string followLinks(const std::string& path);

class OutputFile {
public:
    /// Checks that path can be written as described above; `what` names it
    /// in messages ("OUT", "the project file"). Throws ToolError.
    OutputFile(const std::string& path, const std::string& what);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const std::string& path() const { return given; }
    /// What the output is, as messages name it ("OUT").
    const std::string& description() const { return what; }
    const FileIdentity& identity() const { return id; }
    /// True when the output is written in place as a stream.
    bool isStream() const { return stream; }

    /// Creates the temporary file of a file output (nothing for a stream),
    /// so that a folder that cannot take it fails before any work is done.
    void prepare();
    /// Writes the whole content into the temporary file or to the stream.
    void write(const std::vector<unsigned char>& bytes);
    /// Gives the temporary file the target's name (nothing for a stream).
    void commit();

private:
    std::string given;
    std::string what;
    std::string target; ///< the path the links lead to
    FileIdentity id;
    bool stream = false;
    bool existing = false;
    mode_t mode = 0;
    std::unique_ptr<AtomicFile> file;
};

/// Refuses (as a command line that cannot be used) an output that is one of
/// the files a command reads (`inputs`: each path, empty when not given, with
/// what it is), or another output: the tool never writes over what it reads,
/// and two outputs in one file would leave one of them.
void checkOutputsApart(const std::vector<std::pair<std::string, std::string>>& inputs,
                       const std::vector<const OutputFile*>& outputs);

/// Writes each output's content, streams after files, then renames every
/// file into place: when any write fails, no file has been replaced.
void writeOutputs(const std::vector<std::pair<OutputFile*, const std::vector<unsigned char>*>>& outputs);

} // namespace vltool
