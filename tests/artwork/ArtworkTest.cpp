// The editor's artwork as the module carries it: every image with the size,
// frames and opacity the layout and the widgets rely on; the compact
// background cut from the full one; the knob strip turning by one degree per
// frame; and the generator giving the same bytes on every run.
#include <gtest/gtest.h>
#include <windows.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "editor_toolkit/CDIB.h"

namespace {

// The module's PNG resource of this id, as stored.
std::string resourceBytes(int id)
{
    HRSRC r = FindResourceA(nullptr, MAKEINTRESOURCEA(id), "PNG");
    if (!r)
        return {};
    const char* data = static_cast<const char*>(LockResource(LoadResource(nullptr, r)));
    return std::string(data, SizeofResource(nullptr, r));
}

// Width, height and colour type from a PNG's header chunk.
struct Header
{
    int width = 0, height = 0, colourType = -1;
};

Header header(const std::string& png)
{
    Header h;
    if (png.size() < 33 || png.compare(12, 4, "IHDR") != 0)
        return h;
    auto be32 = [&](size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) |
               (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    h.width = static_cast<int>(be32(16));
    h.height = static_cast<int>(be32(20));
    h.colourType = static_cast<unsigned char>(png[25]);
    return h;
}

constexpr int kRGB = 2, kRGBA = 6;

struct Expected
{
    int id, width, height;
    bool opaque;
};

// Sizes and frame layouts: strips hold their frames stacked (knob 360 x 45
// rows, buttons two images), menus a column per state and a row per entry.
const Expected kImages[] = {
    {211, 325, 30, false},  {212, 66, 14, false},   {300, 776, 675, true},
    {301, 305, 285, true},  {302, 167, 13, false},  {303, 167, 13, false},
    {304, 167, 13, false},  {305, 167, 13, false},  {306, 41, 21, false},
    {307, 305, 285, true},  {310, 776, 575, true},  {311, 35, 34, false},
    {312, 35, 34, false},   {400, 497, 321, false}, {401, 776, 650, false},
    {402, 15, 23, false},   {500, 31, 60, false},   {501, 24, 54, false},
    {502, 24, 54, false},   {503, 11, 22, false},   {504, 11, 24, false},
    {505, 13, 28, false},   {506, 172, 18, false},  {507, 13, 28, false},
    {600, 286, 110, true},  {601, 134, 33, true},   {602, 286, 121, true},
    {603, 92, 96, false},   {700, 45, 16200, false}, {701, 45, 46, false},
    {703, 7, 14, false},    {704, 7, 14, false},    {801, 49, 50, true},
    {802, 78, 75, true},    {804, 27, 50, true},    {805, 26, 50, true},
    {806, 26, 50, true},    {807, 41, 50, true},    {808, 49, 50, true},
    {810, 53, 50, false},   {900, 1, 25, true},     {901, 169, 25, true},
};

std::unique_ptr<CDIB> load(int id) { return std::make_unique<CDIB>(id); }

const uint8_t* px(const CDIB& d, int x, int y) { return d.pixels + y * d.stride + 4 * x; }

bool rowsEqual(const CDIB& a, int ya, const CDIB& b, int yb)
{
    return std::equal(px(a, 0, ya), px(a, 0, ya) + a.stride, px(b, 0, yb));
}

TEST(Artwork, EveryImageHasItsSizeAndOpacity)
{
    for (const Expected& e : kImages) {
        SCOPED_TRACE("image " + std::to_string(e.id));
        const Header h = header(resourceBytes(e.id));
        EXPECT_EQ(h.width, e.width);
        EXPECT_EQ(h.height, e.height);
        // Opaque images carry no alpha channel; the others do.
        EXPECT_EQ(h.colourType, e.opaque ? kRGB : kRGBA);
        const auto dib = load(e.id);
        ASSERT_NE(dib->pixels, nullptr);
        EXPECT_EQ(dib->getWidth(), e.width);
        EXPECT_EQ(dib->getHeight(), e.height);
    }
}

TEST(Artwork, CompactBackgroundIsTheFullOneWithThePanelBandCut)
{
    const auto full = load(300), compact = load(310);
    ASSERT_NE(full->pixels, nullptr);
    ASSERT_NE(compact->pixels, nullptr);
    // The top bar stays; below row 32 every row is the full layout's row 100
    // lower, so the pixels that widgets take at their full-layout places are
    // the ones they sit on in the compact layout.
    for (int y = 0; y < 25; ++y)
        EXPECT_TRUE(rowsEqual(*compact, y, *full, y)) << "row " << y;
    for (int y = 32; y < 575; ++y)
        EXPECT_TRUE(rowsEqual(*compact, y, *full, y + 100)) << "row " << y;
}

TEST(Artwork, BackgroundsUnderOwnWidgetsAreOpaque)
{
    // The preset name text copies its background from 506 with a 1-pixel
    // inset, and the preset box's widgets lie on 211: no see-through pixel
    // may show there (it would show black).
    struct Area
    {
        int id, x0, y0, x1, y1;
    };
    for (const Area& a : {Area{506, 1, 1, 171, 17}, Area{211, 35, 3, 207, 21}}) {
        const auto dib = load(a.id);
        ASSERT_NE(dib->pixels, nullptr);
        for (int y = a.y0; y < a.y1; ++y)
            for (int x = a.x0; x < a.x1; ++x)
                ASSERT_EQ(px(*dib, x, y)[3], 255) << a.id << " at " << x << "," << y;
    }
}

// Pixels of the knob's pointer: the saturated gold ones (the cap is grey).
struct PointerStats
{
    int count = 0;
    double degrees = 0;  // clockwise from straight up, about the knob's centre
    double reach = 0;    // farthest pointer pixel from the centre
};

PointerStats pointer(const CDIB& strip, int frame)
{
    PointerStats s;
    double sx = 0, sy = 0;
    for (int y = 0; y < 45; ++y)
        for (int x = 0; x < 45; ++x) {
            const uint8_t* p = px(strip, x, frame * 45 + y);
            const int b = p[0], r = p[2];
            if (r - b < 60 || p[3] < 128)
                continue;
            const double dx = x + 0.5 - 22.0, dy = y + 0.5 - 21.0;
            sx += dx;
            sy += dy;
            s.reach = std::max(s.reach, std::sqrt(dx * dx + dy * dy));
            ++s.count;
        }
    if (s.count > 0) {
        s.degrees = std::atan2(sx, -sy) * 180.0 / 3.14159265358979;
        if (s.degrees < 0)
            s.degrees += 360.0;
    }
    return s;
}

TEST(Artwork, KnobFrameKIsFrameZeroTurnedByKDegrees)
{
    const auto strip = load(700);
    ASSERT_NE(strip->pixels, nullptr);
    const PointerStats zero = pointer(*strip, 0);
    ASSERT_GT(zero.count, 4);
    EXPECT_NEAR(zero.degrees, 0.0, 1.0);
    // The widget shows frames 225..359 and 0..135; the frames between exist
    // and follow the same rule.
    for (int k : {1, 30, 45, 90, 135, 180, 225, 270, 293, 315, 359}) {
        SCOPED_TRACE("frame " + std::to_string(k));
        const PointerStats s = pointer(*strip, k);
        double off = std::fabs(s.degrees - k);
        off = std::min(off, 360.0 - off);
        EXPECT_LT(off, 1.5);
        EXPECT_NEAR(s.reach, zero.reach, 1.0);
        EXPECT_NEAR(s.count, zero.count, zero.count / 3);
    }
    // Everything but the pointer stays where it is: the knob's outline (its
    // alpha) is the same in every frame.
    for (int k : {45, 180, 300})
        for (int y = 0; y < 45; ++y)
            for (int x = 0; x < 45; ++x)
                ASSERT_EQ(px(*strip, x, k * 45 + y)[3], px(*strip, x, y)[3])
                    << "frame " << k << " at " << x << "," << y;
}

TEST(Artwork, InactiveKnobIsTheKnobWithoutPointer)
{
    const auto strip = load(700), inactive = load(701);
    ASSERT_NE(inactive->pixels, nullptr);
    EXPECT_EQ(pointer(*inactive, 0).count, 0);
    for (int y = 0; y < 45; ++y)
        for (int x = 0; x < 45; ++x)
            ASSERT_EQ(px(*inactive, x, y)[3], px(*strip, x, y)[3]) << x << "," << y;
}

std::string fileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Artwork, GeneratorGivesTheSameBytesOnEveryRun)
{
    const std::filesystem::path base =
        std::filesystem::temp_directory_path() / ("artwork-test-" + std::to_string(::getpid()));
    const std::filesystem::path runs[2] = {base / "a", base / "b"};
    for (const auto& dir : runs) {
        const std::string command = std::string("\"") + VL_ARTGEN + "\" \"" + dir.string() + "\"";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    for (const Expected& e : kImages) {
        SCOPED_TRACE("image " + std::to_string(e.id));
        const std::string name = std::to_string(e.id) + ".png";
        const std::string first = fileBytes(runs[0] / name);
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(first, fileBytes(runs[1] / name));
        // And the module carries what the build's own run drew.
        EXPECT_EQ(first, resourceBytes(e.id));
    }
    std::filesystem::remove_all(base);
}

}  // namespace
