// Paths are judged by their segments in page space: a segment counts as horizontal or vertical
// when it moves less than kStraightSlack across its direction, which takes in the rounding of
// coordinates that PDF producers write. A box with rounded corners counts as straight. Clips, masks
// and images are not drawings of their own.
#include "folium/PathRecorder.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace folium {
namespace {

constexpr float kStraightSlack = 0.5f;
// A colour this close to white in every RGB component is the page's own.
constexpr float kWhite = 0.99f;

struct Recorder {
  fz_device super;
  PageMarks* marks;
  bool outOfMemory;
};

struct StraightWalk {
  fz_matrix ctm;
  fz_point current;
  fz_point start;
  bool slanted;  // a segment neither horizontal nor vertical
  int curves;
  int axisLines;
};

fz_point transformed(const StraightWalk& w, float x, float y) {
  return fz_transform_point(fz_make_point(x, y), w.ctm);
}

void segmentTo(StraightWalk& w, fz_point p) {
  const float dx = std::fabs(p.x - w.current.x);
  const float dy = std::fabs(p.y - w.current.y);
  if (dx > kStraightSlack && dy > kStraightSlack) {
    w.slanted = true;
  } else if (dx > kStraightSlack || dy > kStraightSlack) {
    ++w.axisLines;
  }
  w.current = p;
}

void walkMove(fz_context*, void* arg, float x, float y) {
  auto& w = *static_cast<StraightWalk*>(arg);
  w.current = w.start = transformed(w, x, y);
}
void walkLine(fz_context*, void* arg, float x, float y) {
  auto& w = *static_cast<StraightWalk*>(arg);
  segmentTo(w, transformed(w, x, y));
}
void walkCurve(fz_context*, void* arg, float, float, float, float, float x3, float y3) {
  auto& w = *static_cast<StraightWalk*>(arg);
  ++w.curves;
  w.current = transformed(w, x3, y3);
}
void walkClose(fz_context*, void* arg) {
  auto& w = *static_cast<StraightWalk*>(arg);
  segmentTo(w, w.start);
}
void walkRect(fz_context*, void* arg, float x1, float y1, float x2, float /*y2*/) {
  auto& w = *static_cast<StraightWalk*>(arg);
  // A rectangle stays axis-aligned unless the matrix turns it.
  const fz_point a = transformed(w, x1, y1);
  const fz_point b = transformed(w, x2, y1);
  if (std::fabs(a.x - b.x) > kStraightSlack && std::fabs(a.y - b.y) > kStraightSlack) {
    w.slanted = true;
  }
  w.axisLines += 4;
  w.current = w.start = transformed(w, x1, y1);
}

bool isStraight(fz_context* ctx, const fz_path* path, fz_matrix ctm) {
  static const fz_path_walker kWalker = {walkMove, walkLine, walkCurve, walkClose,
                                         nullptr,  nullptr,  nullptr,   walkRect};
  StraightWalk walk{ctm, {0, 0}, {0, 0}, false, 0, 0};
  fz_walk_path(ctx, path, &kWalker, &walk);
  // A box with rounded corners, or a piece of one, frames text like a plain one: a few curves
  // joining horizontal and vertical sides.
  return !walk.slanted && (walk.curves == 0 || (walk.curves <= 4 && walk.axisLines >= 1));
}

// The pieces of a straight path: its axis-aligned segments (for a stroke) and the boxes of its
// subpaths (for a fill; a rectangle operator is a subpath of its own).
struct PieceWalk {
  fz_matrix ctm;
  fz_point current;
  fz_point start;
  std::vector<fz_rect>* segments;
  std::vector<fz_rect>* boxes;
  fz_rect subpath;
  bool open;
};

void closeSubpath(PieceWalk& w) {
  if (w.open && w.boxes != nullptr) w.boxes->push_back(w.subpath);
  w.open = false;
}

void pieceTo(PieceWalk& w, fz_point p) {
  if (w.segments != nullptr) {
    w.segments->push_back(fz_make_rect(std::min(w.current.x, p.x), std::min(w.current.y, p.y),
                                       std::max(w.current.x, p.x), std::max(w.current.y, p.y)));
  }
  w.subpath = fz_include_point_in_rect(w.subpath, p);
  w.current = p;
}

void pieceMove(fz_context*, void* arg, float x, float y) {
  auto& w = *static_cast<PieceWalk*>(arg);
  closeSubpath(w);
  w.current = w.start = fz_transform_point(fz_make_point(x, y), w.ctm);
  w.subpath = fz_make_rect(w.current.x, w.current.y, w.current.x, w.current.y);
  w.open = true;
}
void pieceLine(fz_context*, void* arg, float x, float y) {
  auto& w = *static_cast<PieceWalk*>(arg);
  pieceTo(w, fz_transform_point(fz_make_point(x, y), w.ctm));
}
void pieceCurve(fz_context*, void* arg, float, float, float, float, float x3, float y3) {
  // The rounded corner of a frame: its box still counts, the corner is no rule.
  auto& w = *static_cast<PieceWalk*>(arg);
  const fz_point p = fz_transform_point(fz_make_point(x3, y3), w.ctm);
  w.subpath = fz_include_point_in_rect(w.subpath, p);
  w.current = p;
}
void pieceClose(fz_context*, void* arg) {
  auto& w = *static_cast<PieceWalk*>(arg);
  if (w.current.x != w.start.x || w.current.y != w.start.y) pieceTo(w, w.start);
}
void pieceRect(fz_context* ctx, void* arg, float x1, float y1, float x2, float y2) {
  auto& w = *static_cast<PieceWalk*>(arg);
  pieceMove(ctx, arg, x1, y1);
  for (const fz_point p : {fz_make_point(x2, y1), fz_make_point(x2, y2), fz_make_point(x1, y2)}) {
    pieceTo(w, fz_transform_point(p, w.ctm));
  }
  pieceTo(w, w.start);
  closeSubpath(w);
}

// Adds the pieces of a straight path as rules. Past kPdfMaxRules the page records no more rules.
void addRules(fz_context* ctx, fz_device* dev, const fz_path* path, fz_matrix ctm, float width,
              std::uint32_t colour, bool stroke) {
  static const fz_path_walker kWalker = {pieceMove, pieceLine, pieceCurve, pieceClose,
                                         nullptr,   nullptr,   nullptr,    pieceRect};
  auto* rec = reinterpret_cast<Recorder*>(dev);
  std::vector<stPdfRule>& rules = rec->marks->rules;
  if (rules.size() >= static_cast<std::size_t>(kPdfMaxRules)) return;
  try {
    std::vector<fz_rect> pieces;
    PieceWalk walk{
        ctm,           {0, 0}, {0, 0}, stroke ? &pieces : nullptr, stroke ? nullptr : &pieces,
        fz_empty_rect, false};
    fz_walk_path(ctx, path, &kWalker, &walk);
    closeSubpath(walk);
    const float half = width / 2;
    for (const fz_rect& r : pieces) {
      if (rules.size() >= static_cast<std::size_t>(kPdfMaxRules)) break;
      if (stroke) {
        if (r.x1 - r.x0 <= kStraightSlack && r.y1 - r.y0 <= kStraightSlack) continue;  // a dot
        rules.push_back(stPdfRule{r.x0 - half, r.y0 - half, r.x1 + half, r.y1 + half, width, colour,
                                  kPdfRuleLine});
      } else if (!fz_is_empty_rect(r)) {
        rules.push_back(stPdfRule{r.x0, r.y0, r.x1, r.y1, 0, colour, kPdfRuleFill});
      }
    }
  } catch (const std::bad_alloc&) {
    rec->outOfMemory = true;
  }
  if (rec->outOfMemory) fz_throw(ctx, FZ_ERROR_MEMORY, "no memory for the page's rules");
}

// Adds a mark; memory running out ends the run as a MuPDF error, outside any C++ frame.
void addMark(fz_context* ctx, fz_device* dev, fz_rect box, std::uint32_t kind,
             std::uint32_t colour = 0) {
  auto* rec = reinterpret_cast<Recorder*>(dev);
  if (fz_is_empty_rect(box) || fz_is_infinite_rect(box)) return;
  try {
    rec->marks->paths.push_back(stPdfPath{box.x0, box.y0, box.x1, box.y1, kind, colour});
  } catch (const std::bad_alloc&) {
    rec->outOfMemory = true;
  }
  if (rec->outOfMemory) fz_throw(ctx, FZ_ERROR_MEMORY, "no memory for the page's paths");
}

// A white fill on the white page shows nothing by itself: the box behind a figure, a mask over
// part of the page. Taken as a drawing it would widen the picture by its white margins.
bool isWhite(const float* rgb) { return rgb[0] >= kWhite && rgb[1] >= kWhite && rgb[2] >= kWhite; }

// The fill colour in RGB (0..1); black when it has none.
void rgbOf(fz_context* ctx, fz_colorspace* colorspace, const float* color, fz_color_params params,
           float* rgb) {
  rgb[0] = rgb[1] = rgb[2] = 0;
  if (colorspace == nullptr || color == nullptr) return;
  fz_convert_color(ctx, colorspace, color, fz_device_rgb(ctx), rgb, nullptr, params);
}

std::uint32_t colourRefOf(const float* rgb) {
  std::uint32_t out = 0;
  for (int i = 0; i < 3; ++i) {
    const float v = std::clamp(rgb[i], 0.0f, 1.0f);
    out |= static_cast<std::uint32_t>(std::lround(v * 255)) << (8 * i);
  }
  return out;
}

void recordFill(fz_context* ctx, fz_device* dev, const fz_path* path, int, fz_matrix ctm,
                fz_colorspace* colorspace, const float* color, float alpha,
                fz_color_params params) {
  float rgb[3];
  rgbOf(ctx, colorspace, color, params, rgb);
  if (alpha <= 0 || (colorspace != nullptr && color != nullptr && isWhite(rgb))) return;
  std::uint32_t kind = kPdfPathFill;
  if (isStraight(ctx, path, ctm)) kind |= kPdfPathStraight;
  addMark(ctx, dev, fz_bound_path(ctx, path, nullptr, ctm), kind, colourRefOf(rgb));
  if ((kind & kPdfPathStraight) != 0) addRules(ctx, dev, path, ctm, 0, colourRefOf(rgb), false);
}

void recordStroke(fz_context* ctx, fz_device* dev, const fz_path* path,
                  const fz_stroke_state* stroke, fz_matrix ctm, fz_colorspace* colorspace,
                  const float* color, float alpha, fz_color_params params) {
  if (alpha <= 0) return;
  std::uint32_t kind = kPdfPathStroke;
  if (isStraight(ctx, path, ctm)) kind |= kPdfPathStraight;
  // MuPDF's stroked bound allows for mitred joins (ten line widths): half a line width around
  // the path is what the eye sees of a rule or an axis.
  const float half = stroke != nullptr ? stroke->linewidth * fz_matrix_expansion(ctm) / 2 : 0.5f;
  addMark(ctx, dev, fz_expand_rect(fz_bound_path(ctx, path, nullptr, ctm), std::max(half, 0.5f)),
          kind);
  // A white stroke on the white page is no rule.
  float rgb[3];
  rgbOf(ctx, colorspace, color, params, rgb);
  const bool white = colorspace != nullptr && color != nullptr && isWhite(rgb);
  if ((kind & kPdfPathStraight) != 0 && !white) {
    addRules(ctx, dev, path, ctm, std::max(2 * half, 0.1f), colourRefOf(rgb), true);
  }
}

void recordShade(fz_context* ctx, fz_device* dev, fz_shade* shade, fz_matrix ctm, float alpha,
                 fz_color_params) {
  if (alpha <= 0) return;
  addMark(ctx, dev, fz_bound_shade(ctx, shade, ctm), kPdfPathFill);
}

void recordInvisibleText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm) {
  addMark(ctx, dev, fz_bound_text(ctx, text, nullptr, ctm), kPdfPathInvisibleText);
}

}  // namespace

fz_device* newPathRecorder(fz_context* ctx, PageMarks* marks) {
  auto* rec = reinterpret_cast<Recorder*>(fz_new_device_of_size(ctx, sizeof(Recorder)));
  rec->marks = marks;
  rec->outOfMemory = false;
  fz_device* device = &rec->super;
  device->fill_path = recordFill;
  device->stroke_path = recordStroke;
  device->fill_shade = recordShade;
  device->ignore_text = recordInvisibleText;
  return device;
}

}  // namespace folium
