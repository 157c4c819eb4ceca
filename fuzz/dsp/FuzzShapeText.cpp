// Any byte sequence given to the LFO shape parser (as pasted shape text or a
// shape text from a chunk): it must not crash or overrun, at most 34 segments
// are kept, every point (x and y) stays inside the box, the rendered table is
// finite and within the range the box maps to (-1..+1 and the one unit at
// either edge), and print after parse reaches a fixed point within
// a few rounds (a coordinate just above 0 prints as 0.000000, which reads back
// as 1 and can carry a handle along).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dsp/LFOShape.h"

namespace {

constexpr int kTableSize = 2048;

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

void requireBounded(const LFOShape& shape) {
  require(shape.segmentCount >= 0 && shape.segmentCount <= LFOShape::kMaxSegments, "more segments than kept");
  const float w = static_cast<float>(shape.width);
  const float h = static_cast<float>(shape.height);
  for (int k = 0; k < shape.segmentCount; ++k) {
    const BezierSegment& s = shape.segments[k];
    const float xs[4] = {s.startX, s.endX, s.handle1X, s.handle2X};
    const float ys[4] = {s.startY, s.endY, s.handle1Y, s.handle2Y};
    for (int i = 0; i < 4; ++i) {
      require(ys[i] > 0.0f && ys[i] < h, "a point's y outside the box");
      require(xs[i] > 0.0f && xs[i] < w, "a point's x outside the box");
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
  // The table maps y = 1 to +1 and y = height - 1 to -1; a point inside the
  // box may lie up to one unit beyond either line (the parser clamps only
  // what leaves the box), so the table reaches up to 2 / (height - 2) past 1.
  const float bound = 1.0f + 2.0f / static_cast<float>(shape.height - 2) + 1e-5f;
  for (float v : table)
    require(std::isfinite(v) && std::fabs(v) <= bound, "a table entry non-finite or beyond the box's range");

  std::string printed = shape.toText();
  bool fixed = false;
  for (int round = 0; round < 4 && !fixed; ++round) {
    LFOShape again;
    again.parse(printed.c_str());
    require(again.segmentCount == shape.segmentCount, "the printed shape has another segment count");
    requireBounded(again);
    std::string next = again.toText();
    fixed = next == printed;
    printed = std::move(next);
  }
  require(fixed, "print after parse does not settle");
  return 0;
}
