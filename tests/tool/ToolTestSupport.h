// Shared pieces of the tool's tests: a fresh folder per test and signal
// measurements.
#pragma once

#include <gtest/gtest.h>

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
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
            unlink((folder + "/" + name).c_str());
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

} // namespace tooltest
