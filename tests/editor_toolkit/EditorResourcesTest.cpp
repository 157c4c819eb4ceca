// The bitmap cache and the resource text loader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "editor_toolkit/CDIB.h"
#include "editor_toolkit/EditorResources.h"

namespace {

TEST(BitmapCache, EachIdIsLoadedOnceAndSharedUntilReleased)
{
    // The cache is shared by the whole program, so it is emptied first; the entry counts and
    // positions below depend on that.
    releaseBitmapCache();
    CDIB* font = getCachedBitmap(101);
    ASSERT_NE(font, nullptr);
    CDIB* other = getCachedBitmap(102);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(font, other);
    EXPECT_EQ(getCachedBitmap(101), font);
    EXPECT_EQ(getCachedBitmap(102), other);
    ASSERT_EQ(bitmapCache.ids.size(), 2u);
    // Two parallel lists in order of first request: the id and the bitmap at the same index belong
    // together.
    EXPECT_EQ(bitmapCache.ids[0], 101);
    EXPECT_EQ(bitmapCache.ids[1], 102);
    EXPECT_EQ(bitmapCache.bitmaps[0], font);

    releaseBitmapCache();
    EXPECT_TRUE(bitmapCache.ids.empty());
    EXPECT_TRUE(bitmapCache.bitmaps.empty());
    // After a release the cache fills again from the start.
    ASSERT_NE(getCachedBitmap(102), nullptr);
    EXPECT_EQ(bitmapCache.ids.size(), 1u);
    releaseBitmapCache();
}

TEST(BitmapCache, AnIdWithoutResourceIsCachedAsAnEmptyBitmap)
{
    releaseBitmapCache();
    CDIB* missing = getCachedBitmap(31999);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getWidth(), 0);
    EXPECT_EQ(missing->getHeight(), 0);
    EXPECT_EQ(missing->pixels, nullptr);
    // The same pointer and a single entry show that a failed load takes a slot too and is not
    // repeated.
    EXPECT_EQ(getCachedBitmap(31999), missing);
    EXPECT_EQ(bitmapCache.ids.size(), 1u);
    releaseBitmapCache();
}

std::string fileText(const std::string& path)
{
    // Binary mode keeps line endings as stored, so that size and bytes can match the resource. A
    // file that cannot be opened gives an empty string, which the caller rejects.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ResourceText, CopiesExactlyTheResourceBytesAndTerminatesThem)
{
    const std::string expected = fileText(VL_RESOURCE_DIR "/defaults.json");
    ASSERT_FALSE(expected.empty());
    // With no zero byte at the end of the file, the terminator found at text[length] must be an
    // added one that the length leaves out.
    ASSERT_NE(expected.back(), '\0');

    // Names and types match without regard to case, as on the real platform.
    for (const auto& key : {std::make_pair("json", "defaults"), std::make_pair("JSON", "DEFAULTS")}) {
        char* text = nullptr;
        int32_t length = -1;
        // The loader returns false on success and true on failure.
        ASSERT_FALSE(loadResourceText(key.first, key.second, &text, &length)) << key.second;
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(length, static_cast<int32_t>(expected.size()));
        EXPECT_EQ(std::string(text, length), expected);
        EXPECT_EQ(text[length], '\0');
        // The text is handed over to the caller, who releases it with free().
        std::free(text);
    }
}

TEST(ResourceText, MissingResourceReportsFailureAndLeavesTheOuts)
{
    // Recognisable starting values make any write to the outs visible; text points at a local here
    // and must not be freed.
    char sentinel = 'x';
    char* text = &sentinel;
    int32_t length = 1234;
    EXPECT_TRUE(loadResourceText("xml", "no such layout", &text, &length));
    EXPECT_EQ(text, &sentinel);
    EXPECT_EQ(length, 1234);
    EXPECT_TRUE(loadResourceText("xml", "defaults", &text, &length));  // right name, wrong type
    EXPECT_EQ(text, &sentinel);
}

}  // namespace
