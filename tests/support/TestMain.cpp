// The main of every test program: GoogleTest, in a home folder of its own.
//
// The stand-in registry file and drive C: live below VIBROLUNE_HOME. CTest
// runs each case as a process of its own, many at once, so each process
// makes a fresh home below VL_TEST_HOME_ROOT (the build's test folder) or,
// run by hand, below the system's temporary folder; no test touches the
// user's settings, and no two cases see each other's files. A caller that
// sets VIBROLUNE_HOME keeps it. The folder is removed when every test passed
// and kept for a look when one failed.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

std::string makePrivateHome()
{
    const char* home = std::getenv("VIBROLUNE_HOME");
    if (home && *home)
        return {};
    const char* root = std::getenv("VL_TEST_HOME_ROOT");
    std::error_code error;
    const std::filesystem::path base =
        root && *root ? std::filesystem::path(root) : std::filesystem::temp_directory_path(error);
    std::filesystem::create_directories(base, error);
    std::string pattern = (base / "home-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return {};
    setenv("VIBROLUNE_HOME", pattern.c_str(), 1);
    return pattern;
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const std::string home = makePrivateHome();
    const int result = RUN_ALL_TESTS();
    if (!home.empty() && result == 0) {
        std::error_code error;
        std::filesystem::remove_all(home, error);
    }
    return result;
}
