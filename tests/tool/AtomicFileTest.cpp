// Output that appears complete or not at all.
#include "ToolTestSupport.h"

#include "simhost/tool/AtomicFile.h"
#include "simhost/tool/ToolError.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>

using namespace vltool;
using tooltest::ScratchFolder;

namespace {

// Checks that a file written through AtomicFile or writeFileAtomically shows up whole or not at
// all, and that readWholeFile refuses bad paths and oversized files. Every test works in its own
// ScratchFolder and judges the result by the folder's names and the bytes read back.
std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

TEST(AtomicFile, ReplacesTheTargetOnlyWhenComplete)
{
    ScratchFolder dir;
    const std::string target = dir.path("out.bin");
    writeFileAtomically(target, {'o', 'l', 'd'});
    {
        AtomicFile file(target);
        ASSERT_EQ(write(file.descriptor(), "half", 4), 4);
        EXPECT_EQ(dir.names().size(), 2u) << "the target and the temporary file";
        EXPECT_EQ(contents(target), "old");
        // Destroyed without commit: an error happened while writing.
    }
    // Leaving the scope has to do two things: keep the old bytes and remove the temporary file.
    EXPECT_EQ(contents(target), "old");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"out.bin"});

    writeFileAtomically(target, {'n', 'e', 'w'});
    EXPECT_EQ(contents(target), "new");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"out.bin"});
}

TEST(AtomicFile, GetsTheModeOfANewFile)
{
    ScratchFolder dir;
    // Fixes the mask so that the expected mode is 0666 & ~022 = 0644 whatever the caller's shell
    // uses.
    const mode_t old = umask(022);
    writeFileAtomically(dir.path("a"), {'x'});
    // The mask belongs to the whole process, so it is restored before an assertion can return
    // early.
    umask(old);
    struct stat st {};
    ASSERT_EQ(stat(dir.path("a").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(AtomicFile, RefusesFoldersThatCannotTakeIt)
{
    ScratchFolder dir;
    EXPECT_THROW(writeFileAtomically(dir.path("missing/a"), {'x'}), ToolError);
    EXPECT_THROW(writeFileAtomically(dir.root() + "/", {'x'}), ToolError);
    EXPECT_THROW(readWholeFile(dir.path("missing"), "bank"), ToolError);
    EXPECT_THROW(readWholeFile(dir.root(), "bank"), ToolError);
    writeFileAtomically(dir.path("big"), std::vector<unsigned char>(1000, 'x'));
    // The limit is inclusive: 1000 bytes pass at 1000 and throw at 999.
    EXPECT_EQ(readWholeFile(dir.path("big"), "bank", 1000).size(), 1000u);
    EXPECT_THROW(readWholeFile(dir.path("big"), "bank", 999), ToolError);
}
