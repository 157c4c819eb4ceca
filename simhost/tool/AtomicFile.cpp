/*
 * Creates a hidden temporary file beside its target, fills it and renames it into place, and reads
 * whole files under a size limit. An AtomicFile enters its temporary path in a small static table
 * shared with the signal handler, and its destructor deletes the file unless commit reached its
 * end. The calls run in the order construct, write as often as needed, commit; writeFileAtomically
 * is that sequence for one block of bytes. Failed system calls become a ToolError worded by
 * errnoText.
 */
#include "simhost/tool/AtomicFile.h"

#include "simhost/tool/ToolError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace vltool {

namespace {

// Temporary files open at this moment, for the signal handler: a signal that
// ends the process removes them. Fixed storage, because the handler may only
// call async-signal-safe functions.
constexpr int kSlots = 4;
constexpr size_t kPathCapacity = 4096;
char pendingPaths[kSlots][kPathCapacity];
// A slot's path counts only while its flag is nonzero. volatile sig_atomic_t is the type a handler
// may share with the code it interrupts.
volatile sig_atomic_t pendingUsed[kSlots];

extern "C" void removePendingAndDie(int signal)
{
    for (int i = 0; i < kSlots; ++i)
        if (pendingUsed[i])
            unlink(pendingPaths[i]);
    // Back to the default action before raising again, so the process ends by the same signal and
    // its parent sees that instead of a normal exit.
    std::signal(signal, SIG_DFL);
    raise(signal);
}

void installHandlersOnce()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        std::signal(s, removePendingAndDie);
}

int remember(const std::string& path)
{
    if (path.size() >= kPathCapacity)
        return -1;
    for (int i = 0; i < kSlots; ++i)
        if (!pendingUsed[i]) {
            // The path is copied in full, terminator included, before the flag goes up: a signal
            // between the two steps must not find a marked slot with half a path.
            std::memcpy(pendingPaths[i], path.c_str(), path.size() + 1);
            pendingUsed[i] = 1;
            return i;
        }
    return -1;
}

void forget(const std::string& path)
{
    for (int i = 0; i < kSlots; ++i)
        if (pendingUsed[i] && path == pendingPaths[i])
            pendingUsed[i] = 0;
}

} // namespace

std::string errnoText(int error)
{
    switch (error) {
    case ENOENT: return "no such file";
    case EACCES:
    case EPERM: return "permission denied";
    case EISDIR: return "it is a folder";
    case ENOTDIR: return "a folder on its path is a file";
    case ENOSPC: return "no space left on the device";
    case EROFS: return "the file system is read-only";
    case ELOOP: return "too many symbolic links";
    case ENAMETOOLONG: return "the name is too long";
    default: return std::strerror(error);
    }
}

std::string kindOfSpecialFile(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return S_ISREG(mode) ? "" : "not a regular file";
}

AtomicFile::AtomicFile(const std::string& path, std::optional<mode_t> mode) : target(path)
{
    if (path.empty() || path.back() == '/')
        throw ToolError("'" + path + "' is not a file name");
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // For out/a.wav the pattern is out/.a.wav.part-XXXXXX. Staying in the target's folder keeps
    // both names on one file system, as rename needs; mkstemp replaces the X's in place, so
    // pattern then holds the real name.
    std::string pattern = folder + "." + base + ".part-XXXXXX";
    installHandlersOnce();
    fd = mkstemp(pattern.data());
    if (fd < 0)
        throw ToolError("cannot write " + path + ": " + errnoText(errno));
    temporary = pattern;
    remember(temporary);
    // mkstemp makes the file private; give it the mode of the file it
    // replaces, or the mode a newly created file would get.
    if (!mode) {
        // umask can only be read by setting it, so the old value is put back at once. A mask of
        // 022 gives 0666 & ~022 = 0644.
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    // Masking with 07777 drops file type bits, so a whole st_mode can be passed as the mode.
    fchmod(fd, *mode & 07777);
}

void AtomicFile::write(const std::vector<unsigned char>& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than it is offered: done advances by what was taken and the
        // next turn offers the rest.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw ToolError("cannot write " + target + ": " + errnoText(errno));
        }
        done += static_cast<size_t>(n);
    }
}

AtomicFile::~AtomicFile()
{
    if (fd >= 0)
        close(fd);
    if (!committed && !temporary.empty())
        unlink(temporary.c_str());
    forget(temporary);
}

void AtomicFile::commit()
{
    // The data reaches the disk before the rename, so the target's name does not move to content
    // still unwritten. errno is saved because close may overwrite it.
    const bool synced = fsync(fd) == 0;
    const int syncError = errno;
    const bool closed = close(fd) == 0;
    // Cleared before the throws below, or the destructor would close the descriptor a second time.
    fd = -1;
    if (!synced || !closed) {
        throw ToolError("cannot write " + target + ": " + errnoText(synced ? errno : syncError));
    }
    if (rename(temporary.c_str(), target.c_str()) != 0)
        throw ToolError("cannot write " + target + ": " + errnoText(errno));
    committed = true;
}

void writeFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes)
{
    AtomicFile file(path);
    file.write(bytes);
    file.commit();
}

std::vector<unsigned char> readWholeFile(const std::string& path, const std::string& what, size_t maxBytes)
{
    const std::string named = what + " " + path;
    // Opened without waiting: a FIFO without a writer would block the open.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw ToolError("cannot read " + named + ": " + errnoText(errno));
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    struct stat st {};
    if (fstat(fd, &st) != 0)
        throw ToolError("cannot read " + named + ": " + errnoText(errno));
    const std::string kind = kindOfSpecialFile(st.st_mode);
    if (!kind.empty())
        throw ToolError(named + " is " + kind + ", not a file");
    // The size a file reports is not trusted: it may grow while it is read.
    std::vector<unsigned char> bytes;
    unsigned char piece[65536];
    for (;;) {
        const ssize_t n = read(fd, piece, sizeof(piece));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw ToolError("cannot read " + named + ": " + errnoText(errno));
        }
        if (n == 0)
            break;
        // Checked before the piece is added, so bytes never grows past maxBytes, and a file of
        // exactly maxBytes passes. From 1 MiB up the limit is shown in whole MiB: 67108864 >> 20
        // gives 64.
        if (bytes.size() + static_cast<size_t>(n) > maxBytes)
            throw ToolError("cannot read " + named + ": larger than "
                            + (maxBytes >= (size_t{1} << 20) ? std::to_string(maxBytes >> 20) + " MiB"
                                                               : std::to_string(maxBytes) + " bytes"));
        bytes.insert(bytes.end(), piece, piece + n);
    }
    return bytes;
}

} // namespace vltool
