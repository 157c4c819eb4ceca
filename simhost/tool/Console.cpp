#include "simhost/tool/Console.h"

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

bool isTransportLine(const std::string& line)
{
    return line.rfind("bar: ", 0) == 0 && line.find(", beat: ") != std::string::npos;
}

} // namespace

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
    dup2(ends[1], 2);
    close(ends[1]);
    readEnd = ends[0];
    reader = std::thread(&ModuleStderrFilter::forward, this);
}

ModuleStderrFilter::~ModuleStderrFilter()
{
    if (saved < 0)
        return;
    std::fflush(stderr);
    dup2(saved, 2); // closes the pipe's last write end: the reader sees its end
    reader.join();
    close(readEnd);
    close(saved);
}

void ModuleStderrFilter::forward()
{
    std::string line;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(readEnd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n; ++i) {
            line += buffer[i];
            if (buffer[i] == '\n') {
                if (!isTransportLine(line))
                    writeAll(saved, line.data(), line.size());
                line.clear();
            }
        }
    }
    if (!line.empty() && !isTransportLine(line))
        writeAll(saved, line.data(), line.size());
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
