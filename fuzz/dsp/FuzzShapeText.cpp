// Any byte sequence given to the LFO shape parser (as pasted shape text or a
// shape text from a chunk): it must not crash or overrun, at most 34 segments
// are kept, y stays inside the box, and print after parse reaches a fixed
// point within a few rounds (a coordinate just above 0 prints as 0.000000,
// which reads back as 1 and can carry a handle along).
//
// With VL_FUZZ_SHAPE_STRICT=1 in the environment it also requires every x
// finite and inside the box and the rendered table finite and within -1..+1.
// Those checks wait for two mends in the shape model, each shown by a
// disabled test of the reliability suite (ShapeText.DISABLED_*): a point
// clamped against a neighbour that is itself outside the box (a start right of
// its end, or an end whose x overflowed when scaled) leaves the box and can
// become infinite or NaN, which then reaches the table; and a piece that
// crosses an entry boundary over a fraction of an entry steps its value past
// its end point.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dsp/LFOShape.h"

namespace {

constexpr int kTableSize = 2048;

void require(bool condition) {
  if (!condition) std::abort();
}

bool strictChecks() {
  static const bool strict = [] {
    const char* v = std::getenv("VL_FUZZ_SHAPE_STRICT");
    return v && std::strcmp(v, "1") == 0;
  }();
  return strict;
}

void requireBounded(const LFOShape& shape) {
  require(shape.segmentCount >= 0 && shape.segmentCount <= LFOShape::kMaxSegments);
  const float w = static_cast<float>(shape.width);
  const float h = static_cast<float>(shape.height);
  for (int k = 0; k < shape.segmentCount; ++k) {
    const BezierSegment& s = shape.segments[k];
    const float xs[4] = {s.startX, s.endX, s.handle1X, s.handle2X};
    const float ys[4] = {s.startY, s.endY, s.handle1Y, s.handle2Y};
    for (int i = 0; i < 4; ++i) {
      require(ys[i] > 0.0f && ys[i] < h);
      if (strictChecks()) require(xs[i] > 0.0f && xs[i] < w);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The parser reads a terminated text; the fuzzer's bytes are not.
  const std::string text(reinterpret_cast<const char*>(data), size);
  LFOShape shape;
  shape.parse(text.c_str());
  requireBounded(shape);

  static float table[kTableSize];
  std::memset(table, 0, sizeof table);
  shape.render(kTableSize, table, 0.04f);
  if (strictChecks())
    for (float v : table) require(std::isfinite(v) && std::fabs(v) <= 1.0f + 1e-5f);

  std::string printed = shape.toText();
  bool fixed = false;
  for (int round = 0; round < 4 && !fixed; ++round) {
    LFOShape again;
    again.parse(printed.c_str());
    require(again.segmentCount == shape.segmentCount);
    requireBounded(again);
    std::string next = again.toText();
    fixed = next == printed;
    printed = std::move(next);
  }
  require(fixed);
  return 0;
}
