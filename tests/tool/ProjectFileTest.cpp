// Saved projects: a round trip, and every damaged file refused whole.
#include "simhost/tool/ProjectFile.h"
#include "simhost/tool/ToolError.h"

#include <gtest/gtest.h>

using namespace vltool;

namespace {

// The chunks cover the awkward shapes: a record holding 0 and 255, a chunk with neither name nor
// record, and a record of 300 bytes, more than a one-byte length could count.
simhost::Project sample()
{
    simhost::Project p;
    p.typeID = simhost::fourCC("RTST");
    p.chunks.push_back({simhost::fourCC("TwVb"), "Plugin Chunk", {1, 2, 3, 4, 5, 0, 255}});
    p.chunks.push_back({simhost::fourCC("midi"), "", {}});
    p.chunks.push_back({simhost::fourCC("elck"), "Complete Controls State", std::vector<unsigned char>(300, 7)});
    return p;
}

} // namespace

TEST(ProjectFile, RoundTrip)
{
    const simhost::Project p = sample();
    const simhost::Project q = decodeProject(encodeProject(p), "x");
    EXPECT_EQ(q.typeID, p.typeID);
    ASSERT_EQ(q.chunks.size(), p.chunks.size());
    for (size_t i = 0; i < p.chunks.size(); ++i) {
        EXPECT_EQ(q.chunks[i].id, p.chunks[i].id);
        EXPECT_EQ(q.chunks[i].name, p.chunks[i].name);
        EXPECT_EQ(q.chunks[i].record, p.chunks[i].record);
    }
}

TEST(ProjectFile, DamagedFilesAreRefused)
{
    const std::vector<unsigned char> good = encodeProject(sample());
    // Cuts the file at each length from 0 to one byte short, so the end falls inside every field
    // in turn. The decoder has to check what remains before it reads.
    for (size_t n = 0; n < good.size(); ++n) {
        const std::vector<unsigned char> cut(good.begin(), good.begin() + static_cast<long>(n));
        EXPECT_THROW(decodeProject(cut, "x"), ToolError) << "cut to " << n;
    }
    // A single byte too many is refused as well: the file must end where its last chunk does.
    auto longer = good;
    longer.push_back(0);
    EXPECT_THROW(decodeProject(longer, "x"), ToolError);
    auto wrongMagic = good;
    wrongMagic[0] = 'X';
    EXPECT_THROW(decodeProject(wrongMagic, "x"), ToolError);
    auto wrongVersion = good;
    wrongVersion[4] = 2;
    EXPECT_THROW(decodeProject(wrongVersion, "x"), ToolError);
    auto hugeRecord = good;
    // The count now claims far more chunks than the three present, which must end in a ToolError.
    hugeRecord[12 + 3] = 0x7F; // the chunk count
    EXPECT_THROW(decodeProject(hugeRecord, "x"), ToolError);
    // Caught by hand to check the wording: the caller's description of the file opens the message.
    try {
        decodeProject({'R', 'I', 'F', 'F'}, "the project file song.wav");
        FAIL();
    } catch (const ToolError& e) {
        EXPECT_STREQ(e.what(), "the project file song.wav is not a project this tool saved: it does not begin as one");
    }
}
