// Speed of the software rasteriser and the bitmap font on widget-sized
// buffers: a slanted thick line, a long horizontal line (one coverage for the
// inner run), a knob-style ring polygon, a disc, and a line of text.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "editor_toolkit/BitmapFont.h"
#include "editor_toolkit/CDIB.h"

namespace {

CDIB& buffer()
{
    static CDIB dib(200, 200);
    return dib;
}

void clear(CDIB& dib) { std::memset(dib.pixels, 0, size_t(dib.stride) * size_t(dib.getHeight())); }

void BM_SlantedLine(benchmark::State& state)
{
    CDIB& dib = buffer();
    clear(dib);
    for (auto _ : state) {
        drawLineAA(&dib, 10.3f, 20.7f, 180.2f, 150.9f, 2.5f, 200, 180, 40, 0.7f);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SlantedLine);

void BM_HorizontalLine(benchmark::State& state)
{
    CDIB& dib = buffer();
    clear(dib);
    for (auto _ : state) {
        drawLineAA(&dib, 3.5f, 100.25f, 196.5f, 100.25f, 3.0f, 200, 180, 40, 0.7f);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_HorizontalLine);

void BM_RingPolygon(benchmark::State& state)
{
    // 18 points between two radii, as a knob's modulation ring.
    std::vector<float> pts;
    const float cx = 22, cy = 21, r = 15.75f;
    for (int k = 0; k < 9; ++k) {
        const float a = 0.5f + 0.3f * float(k);
        pts.push_back(cx + (r + 2) * std::sin(a));
        pts.push_back(cy - (r + 2) * std::cos(a));
    }
    for (int k = 8; k >= 0; --k) {
        const float a = 0.5f + 0.3f * float(k);
        pts.push_back(cx + (r - 4) * std::sin(a));
        pts.push_back(cy - (r - 4) * std::cos(a));
    }
    CDIB dib(45, 45);
    clear(dib);
    for (auto _ : state) {
        fillPolygon(&dib, pts.data(), 18, 0.8f);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RingPolygon);

void BM_Disc(benchmark::State& state)
{
    CDIB& dib = buffer();
    clear(dib);
    for (auto _ : state) {
        drawDisc(&dib, 200, 120, 40, 0.9f, 100.5f, 100.5f, 8.0f);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Disc);

void BM_Text(benchmark::State& state)
{
    // A synthetic strip: every cell fully inked, 7 x 9.
    CDIB strip(490, 9);
    std::memset(strip.pixels, 255, size_t(strip.stride) * 9);
    const BitmapFont font(&strip);
    CDIB& dib = buffer();
    clear(dib);
    for (auto _ : state) {
        font.drawString("Feedback 12.5 %", 0xFFFFFF, dib.pixels, dib.stride, 4, 90, 0.8f, dib.getHeight());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Text);

}  // namespace
BENCHMARK_MAIN();
