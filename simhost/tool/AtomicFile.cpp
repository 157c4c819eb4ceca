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
#include <fstream>
#include <iterator>

namespace vltool {

namespace {

// Temporary files open at this moment, for the signal handler: a signal that
// ends the process removes them. Fixed storage, because the handler may only
// call async-signal-safe functions.
constexpr int kSlots = 4;
constexpr size_t kPathCapacity = 4096;
char pendingPaths[kSlots][kPathCapacity];
volatile sig_atomic_t pendingUsed[kSlots];

extern "C" void removePendingAndDie(int signal)
{
    for (int i = 0; i < kSlots; ++i)
        if (pendingUsed[i])
            unlink(pendingPaths[i]);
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

std::string errnoText() { return std::strerror(errno); }

} // namespace

AtomicFile::AtomicFile(const std::string& path) : target(path)
{
    if (path.empty() || path.back() == '/')
        throw ToolError("'" + path + "' is not a file name");
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string pattern = folder + "." + base + ".part-XXXXXX";
    installHandlersOnce();
    fd = mkstemp(pattern.data());
    if (fd < 0)
        throw ToolError("cannot write " + path + ": " + errnoText());
    temporary = pattern;
    remember(temporary);
    // mkstemp makes the file private; give it the mode a newly created file
    // would get.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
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
    const bool synced = fsync(fd) == 0;
    const int syncError = errno;
    const bool closed = close(fd) == 0;
    fd = -1;
    if (!synced || !closed) {
        errno = synced ? errno : syncError;
        throw ToolError("cannot write " + target + ": " + errnoText());
    }
    if (rename(temporary.c_str(), target.c_str()) != 0)
        throw ToolError("cannot write " + target + ": " + errnoText());
    committed = true;
}

void writeFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes)
{
    AtomicFile file(path);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(file.descriptor(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw ToolError("cannot write " + path + ": " + errnoText());
        }
        done += static_cast<size_t>(n);
    }
    file.commit();
}

std::vector<unsigned char> readWholeFile(const std::string& path, const std::string& what, size_t maxBytes)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        throw ToolError("cannot read " + what + " " + path + ": " + errnoText());
    if (S_ISDIR(st.st_mode))
        throw ToolError("cannot read " + what + " " + path + ": it is a folder");
    if (static_cast<uint64_t>(st.st_size) > maxBytes)
        throw ToolError("cannot read " + what + " " + path + ": larger than " + std::to_string(maxBytes >> 20)
                        + " MiB");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw ToolError("cannot read " + what + " " + path + ": " + errnoText());
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw ToolError("cannot read " + what + " " + path);
    return bytes;
}

} // namespace vltool
