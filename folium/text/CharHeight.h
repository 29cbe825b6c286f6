// A character's height across its baseline. MuPDF gives every character of a face the same quad,
// from the face's ascender to its descender; a face in CFF form often carries its whole font box
// there instead (Noto Sans CJK's spans 2.86 em, Cambria's over 3), and such a line's box reaches
// over the lines above and below it, so that rows and levels can no longer be told by their edges.
// Pure geometry, tested on its own.
#pragma once

namespace folium::text {

// A quad taller than this many em across its baseline carries a font box, not a line's height.
constexpr float kMaxFaceEm = 1.6f;
// What such a quad is cut to: a common face's ascender and descender (a CJK ideograph's em box
// sits inside them, its middle level with a Latin face's).
constexpr float kFaceAscent = 0.9f;
constexpr float kFaceDescent = 0.22f;

struct Point {
  float x = 0;
  float y = 0;
};

// Corners in MuPDF's order: upper left, upper right, lower left, lower right.
struct Quad {
  Point ul, ur, ll, lr;
};

// `quad` as it is, or, when it stands taller than kMaxFaceEm * size across the baseline through
// `origin` (written along the unit vector `dir`, page units with y down), with each corner moved
// across the baseline to no more than kFaceAscent em above it and kFaceDescent em below.
Quad trimTallQuad(const Quad& quad, Point origin, float size, Point dir);

}  // namespace folium::text
