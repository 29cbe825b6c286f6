// Finds the drawings of a page: the regions drawn with vector paths, which the Word output shows
// as pictures of the page. Nearby paths merge into one region; what is made only of horizontal
// and vertical strokes and fills (table borders, form fields, boxed paragraphs, underlines,
// page-wide rules, shaded table rows) is no drawing. Text lines inside a drawing belong to its
// picture; invisible text (the OCR layer of a scan) never does. Works on bare boxes (page units,
// y down): no page record, no library. Never throws beyond std::bad_alloc.
#pragma once

#include <cstdint>
#include <vector>

#include "pagina/PageRegions.h"

namespace figure_regions {

// Paths closer than this join one drawing: the strokes of one chart, its bars and its curves.
constexpr float kJoinGap = 8.0f;
// Drawn marks too small for a drawing of their own belong to one this close.
constexpr float kPieceGap = 2 * kJoinGap;
// A drawing at least this long and half as wide (half an inch by a quarter); anything smaller is
// a rule, an underline, a bullet or a form's check box.
constexpr float kMinSide = 36.0f;
// A path this share of the page or more is its background or its frame.
constexpr float kBackgroundShare = 0.6f;
// Straight paths join a drawing when they lie within this share of its size around it (axes
// and bars reach a little past a graph's curves).
constexpr float kAxisReach = 0.15f;
// Beyond that reach, a straight path joins a drawing whole when more than this share of it lies
// inside the drawing (a legend's box, an axis longer than the curves it carries).
constexpr float kMostlyInside = 0.5f;
// A straight path this share of the page's width or more, and thin, is a rule.
constexpr float kRuleShare = 0.6f;
// Bars of a chart drawn as plain boxes: at least this many boxes of one thickness standing side
// by side on one baseline (or from one left edge), whose lengths differ by this factor or more.
// A table's shaded cells, a form's fields and a row of check boxes are alike in length; a
// highlight holds text, a bar does not.
constexpr int kMinBars = 3;
constexpr float kBarLengths = 1.2f;
// A label this close to a drawing (axis ticks, a legend beside it) belongs to its picture when it
// is no wider than half the drawing: a caption or running text is wider.
constexpr float kLabelGap = 6.0f;
// A tag under or over a drawing (a part's "(a)") stands up to this far from it, within its width,
// and is no wider than a quarter of it nor than this many times its own height.
constexpr float kTagGap = 2.5f * kLabelGap;
constexpr float kTagEms = 3.0f;

struct PathBox {
  page_regions::LineBox box;
  bool fill = false;
  bool straight = false;       // horizontal and vertical segments only
  bool invisibleText = false;  // text drawn invisibly, not a path
};

// The drawings of a page, top to bottom, each a PageRegion of kind Figure whose `lines` are the
// indices of the text lines its picture shows (invisible and blank lines never). The regions do
// not overlap. `lines` are the page's line boxes; the page box is left, top, right, bottom.
std::vector<page_regions::PageRegion> findFigures(std::vector<PathBox> paths,
                                                  const std::vector<page_regions::LineBox>& lines,
                                                  const page_regions::LineBox& page);

}  // namespace figure_regions
