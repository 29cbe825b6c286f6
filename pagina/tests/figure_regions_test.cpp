// The drawings of a page from bare path and line boxes: what makes a drawing, what frames text
// or rules a page and makes none, which text lines go into a drawing's picture.
#include <gtest/gtest.h>

#include <vector>

#include "pagina/FigureRegions.h"

namespace {

using figure_regions::PathBox;
using page_regions::LineBox;
using page_regions::PageRegion;

const LineBox kPage{0, 0, 612, 792, false};

PathBox curve(float l, float t, float r, float b) {
  return PathBox{{l, t, r, b, false}, false, false, false};
}
PathBox stroke(float l, float t, float r, float b) {
  return PathBox{{l, t, r, b, false}, false, true, false};
}
PathBox box(float l, float t, float r, float b) {
  return PathBox{{l, t, r, b, false}, true, true, false};
}
PathBox invisible(float l, float t, float r, float b) {
  return PathBox{{l, t, r, b, false}, false, false, true};
}
LineBox text(float l, float t, float r, float b) { return LineBox{l, t, r, b, false}; }

// A line chart: two curves inside straight axes, with an axis label inside and a tick label just
// below; a caption under it spanning the column.
std::vector<PathBox> chart(float dx = 0, float dy = 0) {
  return {stroke(100 + dx, 100 + dy, 101 + dx, 260 + dy),
          stroke(100 + dx, 259 + dy, 300 + dx, 260 + dy),
          curve(110 + dx, 120 + dy, 290 + dx, 250 + dy),
          curve(110 + dx, 150 + dy, 290 + dx, 240 + dy)};
}

struct Case {
  const char* what;
  std::vector<PathBox> paths;
  std::vector<LineBox> lines;
  std::vector<LineBox> figures;               // expected boxes, top to bottom
  std::vector<std::vector<int>> figureLines;  // expected lines of each
};

std::vector<PathBox> join(std::vector<PathBox> a, const std::vector<PathBox>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(FigureRegions, DrawingsAreFoundAndFramesRulesAndMarksAreNot) {
  const std::vector<Case> cases = {
      {"a chart with its labels; the caption below stays text",
       chart(),
       {text(150, 180, 200, 190), text(95, 262, 140, 270), text(72, 280, 540, 292)},
       {{95, 100, 300, 270}},
       {{0, 1}}},
      {"a table: straight borders around text",
       {stroke(72, 100, 540, 101), stroke(72, 130, 540, 131), stroke(72, 160, 540, 161),
        stroke(72, 100, 73, 161), stroke(300, 100, 301, 161), stroke(539, 100, 540, 161),
        box(72, 101, 540, 130)},
       {text(80, 110, 200, 120), text(310, 140, 400, 150)},
       {},
       {}},
      {"a rule across the page and an underline",
       {stroke(0, 400, 612, 401), stroke(100, 420, 180, 421)},
       {text(100, 410, 180, 420)},
       {},
       {}},
      {"a boxed paragraph with rounded corners and an arrow head beside it",
       {curve(72, 100, 82, 110), curve(530, 100, 540, 110), curve(72, 190, 82, 200),
        curve(530, 190, 540, 200), stroke(82, 100, 530, 101), stroke(82, 199, 530, 200),
        curve(545, 140, 560, 155)},
       {text(90, 120, 520, 130)},
       {},
       {}},
      {"a lone mark as big as a drawing only counts at twice the least size",
       {curve(100, 100, 150, 150), curve(300, 300, 380, 380)},
       {},
       {{300, 300, 380, 380}},
       {{}}},
      {"a page background and crop marks round the page are no drawing",
       join({box(0, 0, 612, 792), stroke(-40, -40, 652, 832)}, chart()),
       {},
       {{100, 100, 300, 260}},
       {{}}},
      {"invisible text in a drawing stays text; blank lines are in no picture",
       join(chart(), {invisible(150, 198, 200, 212)}),
       {text(150, 180, 200, 190), text(150, 200, 200, 210), LineBox{150, 220, 200, 230, true}},
       {{100, 100, 300, 260}},
       {{0}}},
      {"a bar chart drawn only with boxes, its axes and a tick label",
       {stroke(100, 100, 101, 260), stroke(100, 259, 235, 260), box(110, 200, 130, 259),
        box(140, 150, 160, 259), box(170, 180, 190, 259), box(200, 120, 220, 259)},
       {text(110, 262, 130, 270), text(72, 280, 540, 292)},
       {{100, 100, 235, 270}},
       {{0}}},
      {"a bar chart of bars lying from one left edge, each filled and then outlined",
       {box(100, 100, 200, 110), stroke(99.5f, 99.5f, 200.5f, 110.5f), box(100, 115, 160, 125),
        stroke(99.5f, 114.5f, 160.5f, 125.5f), box(100, 130, 240, 140),
        stroke(99.5f, 129.5f, 240.5f, 140.5f)},
       {},
       {{99.5f, 99.5f, 240.5f, 140.5f}},
       {{}}},
      {"a row of form fields alike in length, and two bars are no chart",
       {box(100, 300, 200, 340), box(210, 300, 310, 340), box(320, 300, 420, 340),
        box(100, 400, 120, 480), box(130, 420, 150, 480)},
       {},
       {},
       {}},
      {"highlighted lines of text of differing lengths",
       {box(100, 400, 300, 412), box(100, 414, 250, 426), box(100, 428, 350, 440)},
       {text(102, 401, 298, 411), text(102, 415, 248, 425), text(102, 429, 348, 439)},
       {},
       {}},
      {"shaded table rows and cells of one length, grid lines of one height",
       {box(72, 500, 540, 515), box(72, 530, 540, 545), box(72, 560, 540, 575),
        box(100, 600, 150, 640), box(150, 600, 200, 640), box(200, 600, 250, 640),
        stroke(100, 650, 101, 700), stroke(120, 660, 121, 700), stroke(140, 640, 141, 700)},
       {},
       {},
       {}},
      {"a legend's box and an axis past the reach join whole; a rule crossing the edge does not",
       join(chart(),
            {stroke(100, 259, 380, 260), stroke(290, 80, 350, 140), stroke(306, 60, 307, 700)}),
       {text(295, 100, 345, 110), text(310, 300, 540, 312)},
       {{100, 80, 380, 260}},
       {{0}}},
      {"a node standing a little apart joins its graph; a tall narrow drawing is one",
       join(chart(),
            {curve(310, 120, 320, 130), curve(100, 400, 120, 440), curve(100, 445, 120, 500)}),
       {},
       {{100, 100, 320, 260}, {100, 400, 120, 500}},
       {{}, {}}},
      {"a part's tag a little below joins its drawing; a phrase as far above does not",
       chart(),
       {text(190, 270, 205, 278), text(150, 84, 250, 92)},
       {{100, 100, 300, 278}},
       {{0}}},
      {"two drawings apart stay apart, top first; close ones merge",
       join(join(chart(0, 300), chart()), chart(205, 0)),
       {},
       {{100, 100, 505, 260}, {100, 400, 300, 560}},
       {{}, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<PageRegion> found = figure_regions::findFigures(c.paths, c.lines, kPage);
    ASSERT_EQ(found.size(), c.figures.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].kind, page_regions::RegionKind::Figure);
      EXPECT_FLOAT_EQ(found[i].left, c.figures[i].left);
      EXPECT_FLOAT_EQ(found[i].top, c.figures[i].top);
      EXPECT_FLOAT_EQ(found[i].right, c.figures[i].right);
      EXPECT_FLOAT_EQ(found[i].bottom, c.figures[i].bottom);
      EXPECT_EQ(found[i].lines,
                std::vector<std::int32_t>(c.figureLines[i].begin(), c.figureLines[i].end()));
    }
  }
}

// A poster: drawings all over the page, close together, become one picture of the page.
TEST(FigureRegions, APageThatIsOneDrawingIsOnePicture) {
  std::vector<PathBox> paths;
  for (float y = 20; y < 760; y += 60) {
    for (float x = 20; x < 580; x += 60) paths.push_back(curve(x, y, x + 55, y + 55));
  }
  const std::vector<LineBox> lines = {text(200, 300, 400, 330)};
  const std::vector<PageRegion> found = figure_regions::findFigures(paths, lines, kPage);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_LT(found[0].left, 21);
  EXPECT_GT(found[0].bottom, 770);
  EXPECT_EQ(found[0].lines, std::vector<std::int32_t>{0});
}

}  // namespace
