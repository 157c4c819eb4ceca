#include "simhost/tool/Console.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace vltool {

namespace {

void writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
}

/// Forwards from `in` to `out` until the end of the input, dropping exact
/// transport lines. Runs in the filter's own process: only read and write,
/// a fixed buffer, no allocation.
void forwardLines(int in, int out)
{
    char line[256];
    size_t held = 0;        // bytes of a line that may still be a transport line
    bool passing = false;   // the current line is none: pass it through
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(in, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        size_t start = 0; // first byte of buffer not yet forwarded while passing
        for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
            const char c = buffer[i];
            if (passing) {
                if (c == '\n') {
                    writeAll(out, buffer + start, i + 1 - start);
                    passing = false;
                    start = i + 1;
                }
                continue;
            }
            line[held++] = c;
            bool prefix = false;
            const bool whole = isTransportLine(line, held, &prefix);
            if (whole) {
                held = 0; // dropped
            } else if (!prefix || held == sizeof(line) || c == '\n') {
                writeAll(out, line, held);
                held = 0;
                passing = c != '\n';
                start = i + 1;
            }
            if (held == 0 && !passing)
                start = i + 1;
        }
        if (passing && start < static_cast<size_t>(n))
            writeAll(out, buffer + start, static_cast<size_t>(n) - start);
    }
    if (held > 0)
        writeAll(out, line, held);
}

} // namespace

bool isTransportLine(const char* text, size_t length, bool* prefix)
{
    // "bar: %d, beat: %d, ticks: %lld\n"
    static const char* const literals[] = {"bar: ", ", beat: ", ", ticks: "};
    size_t at = 0;
    const auto ran = [&] {
        if (prefix)
            *prefix = true;
        return false;
    };
    for (const char* literal : literals) {
        for (const char* l = literal; *l; ++l, ++at) {
            if (at == length)
                return ran();
            if (text[at] != *l) {
                if (prefix)
                    *prefix = false;
                return false;
            }
        }
        if (at < length && text[at] == '-')
            ++at;
        size_t digits = 0;
        while (at < length && text[at] >= '0' && text[at] <= '9') {
            ++at;
            ++digits;
        }
        if (at == length)
            return ran();
        if (digits == 0) {
            if (prefix)
                *prefix = false;
            return false;
        }
    }
    const bool whole = at + 1 == length && text[at] == '\n';
    if (prefix)
        *prefix = whole;
    return whole;
}

ModuleStderrFilter::ModuleStderrFilter()
{
    int ends[2];
    std::fflush(stderr);
    saved = dup(2);
    if (saved < 0 || pipe(ends) != 0) {
        if (saved >= 0)
            close(saved);
        saved = -1;
        return;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        // The filter: it outlives an interrupted or crashed tool until it
        // has forwarded everything, and stops at the end of its input.
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT})
            sigaction(signal, &ignore, nullptr);
        close(ends[1]);
        forwardLines(ends[0], saved);
        _exit(0);
    }
    close(ends[0]);
    if (pid < 0) {
        close(ends[1]);
        close(saved);
        saved = -1;
        return;
    }
    forwarder = static_cast<int>(pid);
    dup2(ends[1], 2);
    close(ends[1]);
}

ModuleStderrFilter::~ModuleStderrFilter()
{
    if (saved < 0)
        return;
    std::fflush(stderr);
    dup2(saved, 2); // closes the pipe's last write end: the filter sees its end
    int status = 0;
    while (waitpid(forwarder, &status, 0) < 0 && errno == EINTR) {
    }
    close(saved);
}

Progress::Progress(int f, size_t t)
    : fd(f), total(t), terminal(isatty(f) == 1), start(std::chrono::steady_clock::now()), lastShown(start)
{
}

Progress::~Progress()
{
    if (shown) {
        const char clear[] = "\r                        \r";
        writeAll(fd, clear, sizeof(clear) - 1);
    }
}

void Progress::update(size_t done)
{
    if (!terminal || total == 0)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now - start < std::chrono::milliseconds(500) || now - lastShown < std::chrono::milliseconds(100))
        return;
    const int percent = static_cast<int>(done * 100 / total);
    if (percent == lastPercent)
        return;
    lastPercent = percent;
    lastShown = now;
    shown = true;
    char text[64];
    const int n = std::snprintf(text, sizeof(text), "\rrendering %3d%%", percent);
    writeAll(fd, text, static_cast<size_t>(n));
}

} // namespace vltool
