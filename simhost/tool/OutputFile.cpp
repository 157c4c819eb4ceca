/*
 * Checks where an output path leads when it is named, and later writes bytes there. The
 * constructor follows links, sorts the target into file or stream and records its identity, which
 * checkOutputsApart compares with the inputs and the other outputs. Content for a file goes
 * through an AtomicFile made by prepare and reaches its name only at commit, while a stream is
 * opened and written at once. writeOutputs puts these steps in order for a whole set of outputs.
 */
#include "simhost/tool/OutputFile.h"

#include "simhost/tool/ToolError.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>

namespace vltool {

namespace {

constexpr int kMaxLinks = 40; // as the kernel follows them

// The folder part, in a form that can be joined with "/" again: "a.wav" gives ".", "/a.wav" gives
// "/", "x/a.wav" gives "x".
std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

/// Writes all of bytes to fd; a reader that went away is an error (EPIPE),
/// not the end of the process.
bool writeAll(int fd, const std::vector<unsigned char>& bytes, int& error)
{
    // A blocked SIGPIPE stays pending while write returns EPIPE, so the error can be reported. The
    // mask is changed for this thread only and put back before returning.
    sigset_t pipeSignal, old;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &old);
    size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            ok = false;
            break;
        }
        // write may take fewer bytes than offered, so the loop goes on from the first byte not yet
        // taken.
        done += static_cast<size_t>(n);
    }
    if (!ok && error == EPIPE) {
        // The blocked signal is pending: take it, so that it is not
        // delivered when the mask is restored.
        const timespec none{0, 0};
        // The zero timeout makes this a poll: it returns at once even when no signal is pending.
        sigtimedwait(&pipeSignal, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return ok;
}

} // namespace

bool FileIdentity::sameAs(const FileIdentity& other) const
{
    if (exists != other.exists)
        return false;
    // A file that does not exist has no inode, so two new outputs are told apart by their resolved
    // paths.
    return exists ? device == other.device && inode == other.inode : path == other.path;
}

std::string followLinks(const std::string& path)
{
    std::string p = path;
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        struct stat st {};
        // A missing path ends the chain too, so a dangling link yields the name it points to, and
        // that file can be created.
        if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return p;
        char target[PATH_MAX];
        const ssize_t n = readlink(p.c_str(), target, sizeof(target) - 1);
        if (n < 0)
            return p;
        // readlink does not end the text with a null byte, so the length it returns must be used.
        const std::string t(target, static_cast<size_t>(n));
        // A relative target counts from the link's own folder: "out/latest" pointing to
        // "take1.wav" becomes "out/take1.wav".
        p = !t.empty() && t[0] == '/' ? t : folderOf(p) + "/" + t;
    }
    throw ToolError("cannot follow " + path + ": " + errnoText(ELOOP));
}

FileIdentity identify(const std::string& path)
{
    FileIdentity id;
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) {
        id.exists = true;
        id.device = st.st_dev;
        id.inode = st.st_ino;
    }
    std::string target;
    // A loop of links is no error here; the path as given then serves for the comparison.
    try {
        target = followLinks(path);
    } catch (const ToolError&) {
        target = path;
    }
    char folder[PATH_MAX];
    // Only the folder is resolved, since the file itself may not exist yet. "./a.wav" and "a.wav"
    // thus get the same path.
    id.path = (realpath(folderOf(target).c_str(), folder) ? std::string(folder) : folderOf(target)) + "/"
              + baseOf(target);
    return id;
}

OutputFile::OutputFile(const std::string& path, const std::string& w) : given(path), what(w)
{
    const std::string named = what + " " + path;
    if (path.empty() || path.back() == '/')
        throw ToolError(what + " '" + path + "' is not a file name");
    target = followLinks(path);
    struct stat st {};
    if (stat(target.c_str(), &st) == 0) {
        if (S_ISREG(st.st_mode)) {
            // A file its owner may not write is not replaced either.
            if (access(target.c_str(), W_OK) != 0)
                throw ToolError("cannot write " + named + ": " + errnoText(errno));
            existing = true;
            mode = st.st_mode & 0777;
        } else if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
            stream = true;
        } else {
            throw ToolError(named + " is " + kindOfSpecialFile(st.st_mode) + "; the tool writes files, devices and FIFOs");
        }
    } else if (errno == ENOENT) {
        // A new name needs a folder that exists; looking now reports a wrong one before any
        // content is made.
        struct stat folder {};
        if (stat(folderOf(target).c_str(), &folder) != 0)
            throw ToolError("cannot write " + named + ": " + (errno == ENOENT ? std::string("no such folder")
                                                                              : errnoText(errno)));
        if (!S_ISDIR(folder.st_mode))
            throw ToolError("cannot write " + named + ": " + errnoText(ENOTDIR));
    } else {
        throw ToolError("cannot write " + named + ": " + errnoText(errno));
    }
    id = identify(path);
}

OutputFile::~OutputFile() = default;

void OutputFile::prepare()
{
    // Calling this again keeps the temporary file already made, so write can call it whether or
    // not the caller did.
    if (!stream && !file)
        file = std::make_unique<AtomicFile>(target, existing ? std::optional<mode_t>(mode) : std::nullopt);
}

void OutputFile::write(const std::vector<unsigned char>& bytes)
{
    if (!stream) {
        prepare();
        file->write(bytes);
        return;
    }
    // A FIFO's open waits for its reader, as every writer of a FIFO does.
    const int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        throw ToolError("cannot write " + what + " " + given + ": " + errnoText(errno));
    int error = 0;
    const bool written = writeAll(fd, bytes, error);
    // The descriptor is closed even after a failed write, and a failing close counts as a failed
    // write. The write's own error was saved first because close may change errno.
    const bool closed = close(fd) == 0;
    if (!written || !closed)
        throw ToolError("cannot write " + what + " " + given + ": " + errnoText(written ? errno : error));
}

void OutputFile::commit()
{
    if (file)
        file->commit();
}

// Bytes sent to a stream cannot be taken back, so they go out only once every file's content has
// been written. The renames come last, after the last step that writes content.
void writeOutputs(const std::vector<std::pair<OutputFile*, const std::vector<unsigned char>*>>& outputs)
{
    for (const auto& [output, bytes] : outputs)
        if (!output->isStream())
            output->write(*bytes);
    for (const auto& [output, bytes] : outputs)
        if (output->isStream())
            output->write(*bytes);
    for (const auto& [output, bytes] : outputs)
        output->commit();
}

void checkOutputsApart(const std::vector<std::pair<std::string, std::string>>& inputs,
                       const std::vector<const OutputFile*>& outputs)
{
    for (size_t i = 0; i < outputs.size(); ++i) {
        const OutputFile& out = *outputs[i];
        for (const auto& [path, what] : inputs)
            if (!path.empty() && identify(path).exists && identify(path).sameAs(out.identity()))
                throw UsageError(out.path() + " is " + what + " and " + out.description()
                                 + " at once; the tool never writes over a file it reads");
        // Looking only at earlier outputs compares each pair once: with three outputs, 1 with 0,
        // then 2 with 0 and 2 with 1.
        for (size_t j = 0; j < i; ++j)
            if (outputs[j]->identity().sameAs(out.identity()))
                throw UsageError(out.path() + " is " + outputs[j]->description() + " and " + out.description()
                                 + " at once; give each its own file");
    }
}

} // namespace vltool
