// Shared pieces of the tool's tests: a fresh folder per test, signal
// measurements, and the tool run as a separate process.
#pragma once

#include "simhost/tool/AudioFile.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sndfile.h>
#include <stdlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tooltest {

/// A new empty folder, removed with its files at the end of the test.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = ::testing::TempDir() + "vltool-XXXXXX";
        if (mkdtemp(pattern.data()))
            folder = pattern;
    }
    ~ScratchFolder()
    {
        for (const std::string& name : names())
            if (unlink((folder + "/" + name).c_str()) != 0)
                rmdir((folder + "/" + name).c_str());
        rmdir(folder.c_str());
    }
    std::string path(const std::string& name) const { return folder + "/" + name; }
    const std::string& root() const { return folder; }

    /// The names in the folder, hidden ones included.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        if (DIR* d = opendir(folder.c_str())) {
            while (const dirent* e = readdir(d)) {
                const std::string n = e->d_name;
                if (n != "." && n != "..")
                    out.push_back(n);
            }
            closedir(d);
        }
        return out;
    }

private:
    std::string folder;
};

inline std::vector<float> sine(size_t n, double hz, double rate, double amplitude = 0.5)
{
    std::vector<float> s(n);
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate));
    return s;
}

/// Power of s at hz over [from, to) (Goertzel).
inline double powerAt(const std::vector<float>& s, size_t from, size_t to, double hz, double rate)
{
    const double w = 2.0 * M_PI * hz / rate;
    const double c = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = from; i < to && i < s.size(); ++i) {
        const double s0 = s[i] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - c * s1 * s2;
}

struct ToolRun {
    int status = -1; ///< exit status, -1 when the process did not exit normally
    std::string out;
    std::string err;
};

inline std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/// Runs the tool with args (no shell in between), standard input empty; a
/// run that takes longer than `seconds` is killed (status -1).
inline ToolRun runTool(const std::vector<std::string>& args, const ScratchFolder& dir, int seconds = 300)
{
    const std::string outPath = dir.path(".stdout"), errPath = dir.path(".stderr");
    std::vector<std::string> full{VIBROLUNE_HOST_TOOL};
    full.insert(full.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : full)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    ToolRun r;
    int status = 0;
    bool exited = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (pid > 0) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            exited = WIFEXITED(status);
            break;
        }
        if (done < 0)
            break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        usleep(2000);
    }
    if (exited)
        r.status = WEXITSTATUS(status);
    r.out = slurp(outPath);
    r.err = slurp(errPath);
    unlink(outPath.c_str());
    unlink(errPath.c_str());
    return r;
}

inline void writeWav(const std::string& path, const std::vector<std::vector<float>>& channels, int32_t rate,
                     int32_t format = SF_FORMAT_WAV | SF_FORMAT_FLOAT)
{
    vltool::Audio a;
    a.rate = rate;
    a.channels = channels;
    vltool::writeAudio(path, a, format);
}

/// A test of the tool as a process, skipped when the module, and so the
/// tool, is not built; each test has a fresh folder.
class ToolProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::string(VIBROLUNE_HOST_TOOL).empty())
            GTEST_SKIP() << "the module and the tool are not built";
    }
    ScratchFolder dir;
};

} // namespace tooltest
