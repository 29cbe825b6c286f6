#include "folium/text/CharHeight.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace folium::text {

Quad trimTallQuad(const Quad& quad, Point origin, float size, Point dir) {
  const float length = std::hypot(dir.x, dir.y);
  if (!(size > 0) || !(length > 0) || !std::isfinite(length)) return quad;
  // Up, across the baseline: (0, -1) for text written left to right on a page with y down.
  const Point up{dir.y / length, -dir.x / length};
  const auto height = [&](Point c) { return (c.x - origin.x) * up.x + (c.y - origin.y) * up.y; };
  float lo = INFINITY;
  float hi = -INFINITY;
  for (const Point& c : {quad.ul, quad.ur, quad.ll, quad.lr}) {
    lo = std::min(lo, height(c));
    hi = std::max(hi, height(c));
  }
  if (!(hi - lo > kMaxFaceEm * size)) return quad;
  const auto trim = [&](Point c) {
    const float h = height(c);
    const float move = std::clamp(h, -kFaceDescent * size, kFaceAscent * size) - h;
    return Point{c.x + up.x * move, c.y + up.y * move};
  };
  return Quad{trim(quad.ul), trim(quad.ur), trim(quad.ll), trim(quad.lr)};
}

}  // namespace folium::text
