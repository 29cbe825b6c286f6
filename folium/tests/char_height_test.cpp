// A character quad carrying its face's font box is cut to a line's height across the baseline,
// whichever way the line runs; an ordinary face's quad is left as it is.
#include <gtest/gtest.h>

#include "folium/text/CharHeight.h"

namespace {

using folium::text::Point;
using folium::text::Quad;
using folium::text::trimTallQuad;

// The quad of a character `width` long on a baseline from `origin` along `dir`, reaching `up` em
// above the baseline and `down` em below it.
Quad quadAt(Point origin, Point dir, float size, float width, float up, float down) {
  const Point u{dir.y, -dir.x};
  const auto at = [&](float along, float across) {
    return Point{origin.x + dir.x * along + u.x * across, origin.y + dir.y * along + u.y * across};
  };
  return Quad{at(0, up * size), at(width, up * size), at(0, -down * size), at(width, -down * size)};
}

void expectNear(const Quad& a, const Quad& b) {
  for (const auto& [p, q] : {std::pair{a.ul, b.ul}, {a.ur, b.ur}, {a.ll, b.ll}, {a.lr, b.lr}}) {
    EXPECT_NEAR(p.x, q.x, 1e-3f);
    EXPECT_NEAR(p.y, q.y, 1e-3f);
  }
}

TEST(CharHeight, FontBoxesAreCutToALineAndOrdinaryFacesKept) {
  const struct {
    const char* name;
    Point dir;
    float size;
    float up, down;          // the quad as the face gives it, in em
    float wantUp, wantDown;  // as it comes back
  } kCases[] = {
      {"an ordinary face", {1, 0}, 10, 0.93f, 0.24f, 0.93f, 0.24f},
      {"a face just under the limit", {1, 0}, 10, 1.2f, 0.39f, 1.2f, 0.39f},
      {"a CJK face in CFF form, its font box", {1, 0}, 8.5f, 1.809f, 1.048f, 0.9f, 0.22f},
      {"the same, the line turned a quarter", {0, 1}, 8.5f, 1.809f, 1.048f, 0.9f, 0.22f},
      {"the same, upside down", {-1, 0}, 8.5f, 1.809f, 1.048f, 0.9f, 0.22f},
      {"a font box high above, little below", {1, 0}, 10, 2.5f, 0.1f, 0.9f, 0.1f},
      {"no size: nothing to measure by", {1, 0}, 0, 3.0f, 1.0f, 3.0f, 1.0f},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const Point origin{100, 200};
    // With no size the quad's own em is 10 points, the size the test draws it at.
    const float drawn = c.size > 0 ? c.size : 10;
    const Quad given = quadAt(origin, c.dir, drawn, 8, c.up, c.down);
    expectNear(trimTallQuad(given, origin, c.size, c.dir),
               quadAt(origin, c.dir, drawn, 8, c.wantUp, c.wantDown));
  }
}

}  // namespace
