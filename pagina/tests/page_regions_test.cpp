// The region splitter on hand-built pages of line boxes: what becomes a band, what a column, in
// which order they are read, and what must stay one piece (tables, a row side by side, footers).
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include <string>
#include <vector>

#include "pagina/PageRegions.h"

namespace {

using page_regions::LineBox;
using page_regions::PageRegion;
using page_regions::ReadingDirection;
using page_regions::RegionKind;
using page_regions::splitRegions;

constexpr float kPageRight = 612;

// A hand-built page: boxes of text lines 10 high on a 12-point pitch.
struct Page {
  std::vector<LineBox> lines;

  // `count` lines from `top` down, each from `left` to `right`; the first index.
  int column(float left, float right, float top, int count) {
    const int first = static_cast<int>(lines.size());
    for (int k = 0; k < count; ++k) lines.push_back({left, top + 12 * k, right, top + 12 * k + 10});
    return first;
  }
  int line(float left, float top, float right, float bottom, bool blank = false) {
    lines.push_back({left, top, right, bottom, blank});
    return static_cast<int>(lines.size()) - 1;
  }
  std::vector<PageRegion> split(ReadingDirection d = ReadingDirection::LeftToRight) const {
    return splitRegions(lines, 0, kPageRight, d);
  }
};

std::vector<int> Range(int first, int count) {
  std::vector<int> out;
  for (int k = 0; k < count; ++k) out.push_back(first + k);
  return out;
}

std::string Joined(const std::vector<int>& lines) {
  std::string out;
  for (std::size_t k = 0; k < lines.size(); ++k)
    out += (k == 0 ? "" : ",") + std::to_string(lines[k]);
  return out;
}

// The regions as "B0:0 C1:1,2,3 C1:4,5,6": kind, band and line indices, for whole-layout checks.
std::string Shape(const std::vector<PageRegion>& regions) {
  std::string out;
  for (const PageRegion& r : regions) {
    if (!out.empty()) out += ' ';
    out += r.kind == RegionKind::Column ? 'C' : 'B';
    out += std::to_string(r.band) + ":" + Joined(r.lines);
  }
  return out;
}

TEST(PageRegions, TwoAndThreeColumnsAreReadColumnAfterColumnWithTheirOwnEdges) {
  Page two;
  const int left = two.column(72, 300, 72, 20);
  const int right = two.column(312, 540, 72, 20);
  std::vector<PageRegion> r = two.split();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].kind, RegionKind::Column);
  EXPECT_EQ(r[0].lines, Range(left, 20));
  EXPECT_EQ(r[1].lines, Range(right, 20));
  EXPECT_FLOAT_EQ(r[0].left, 72);
  EXPECT_FLOAT_EQ(r[0].right, 300);
  EXPECT_FLOAT_EQ(r[1].left, 312);
  EXPECT_FLOAT_EQ(r[1].right, 540);

  Page three;
  three.column(36, 216, 72, 15);
  three.column(228, 396, 72, 15);
  three.column(408, 576, 72, 15);
  r = three.split();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_FLOAT_EQ(r[2].left, 408);
  EXPECT_EQ(r[2].lines, Range(30, 15));
}

TEST(PageRegions, RightToLeftPagesTakeTheirColumnsFromTheRight) {
  Page p;
  p.column(72, 300, 72, 10);
  p.column(312, 540, 72, 10);
  const std::vector<PageRegion> r = p.split(ReadingDirection::RightToLeft);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].lines, Range(10, 10));
  EXPECT_EQ(r[1].lines, Range(0, 10));
}

TEST(PageRegions, FullWidthTitleFigureAndFooterAreBandsBetweenColumns) {
  Page p;
  const int title = p.line(150, 40, 460, 58);   // centred title over the gutter
  const int upper = p.column(72, 300, 72, 10);  // two columns
  p.column(312, 540, 72, 10);
  const int figure = p.line(72, 200, 540, 320);  // a figure across both
  const int lower = p.column(72, 300, 330, 8);   // two more columns
  p.column(312, 540, 330, 8);
  const int footer = p.line(300, 740, 312, 750);  // page number under the gutter
  EXPECT_EQ(Shape(p.split()), "B0:" + Joined({title}) + " C1:" + Joined(Range(upper, 10)) +
                                  " C1:" + Joined(Range(upper + 10, 10)) +
                                  " B2:" + Joined({figure}) + " C3:" + Joined(Range(lower, 8)) +
                                  " C3:" + Joined(Range(lower + 8, 8)) + " B4:" + Joined({footer}));
}

TEST(PageRegions, ReferenceCardOfTwoPartEntriesIsReadInItsThreeColumns) {
  // Each column: entries of a short command and its description, split into two lines by the
  // gap between them; headings put the columns' rows out of step with each other.
  Page p;
  std::vector<std::vector<int>> expected(3);
  const float lefts[] = {36, 288, 540};
  const float starts[] = {72, 79, 75};
  for (int c = 0; c < 3; ++c) {
    for (int k = 0; k < 12; ++k) {
      const float top = starts[c] + 13 * k;
      expected[c].push_back(p.line(lefts[c], top, lefts[c] + 40, top + 10));
      expected[c].push_back(p.line(lefts[c] + 60, top, lefts[c] + 150 + 5 * (k % 4), top + 10));
    }
  }
  const std::vector<PageRegion> r = splitRegions(p.lines, 0, 792, ReadingDirection::LeftToRight);
  ASSERT_EQ(r.size(), 3u);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(r[c].kind, RegionKind::Column);
    EXPECT_EQ(r[c].lines, expected[c]);
  }
}

// A reference card whose tables the table finder took out, each standing as one box: a page
// column of headings and tables is a column, even the last one, short, holding one table under
// its heading, which beside the others' rows of text would have been read across them.
TEST(PageRegions, PageColumnsOfTablesAreColumnsHoweverShort) {
  for (const bool standIn : {true, false}) {
    SCOPED_TRACE(standIn ? "tables' stand-ins" : "boxes of text");
    Page p;
    std::vector<std::vector<int>> expected(3);
    expected[0] = Range(p.column(36, 240, 72, 30), 30);
    expected[1].push_back(p.line(288, 72, 380, 82));
    expected[1].push_back(static_cast<int>(p.lines.size()));
    p.lines.push_back({288, 86, 490, 300, false, standIn});
    expected[2].push_back(p.line(540, 72, 600, 82));
    expected[2].push_back(static_cast<int>(p.lines.size()));
    p.lines.push_back({540, 86, 750, 160, false, standIn});
    const std::vector<PageRegion> r = splitRegions(p.lines, 0, 792, ReadingDirection::LeftToRight);
    if (!standIn) {
      EXPECT_LT(r.size(), 3u) << "two lines beside a column are no column of their own";
      continue;
    }
    ASSERT_EQ(r.size(), 3u);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(r[c].lines, expected[c]);
  }
}

TEST(PageRegions, ColumnThatEndsShortKeepsItsLinesAndTheLongOneContinues) {
  Page p;
  p.column(72, 300, 72, 30);
  p.column(312, 540, 72, 4);  // the text ran out early in the right column
  const std::vector<PageRegion> r = p.split();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].lines, Range(0, 30));
  EXPECT_EQ(r[1].lines, Range(30, 4));
  EXPECT_FLOAT_EQ(r[1].bottom, 72 + 12 * 3 + 10);
}

TEST(PageRegions, PagesThatAreOnePieceGiveOneBandWithThePageEdgesAndEveryLine) {
  struct Case {
    const char* what;
    Page page;
  };
  std::vector<Case> cases;
  {
    Page p;  // running text with a short last line and an indented first line
    p.column(72, 540, 72, 6);
    p.line(72, 144, 200, 154);
    p.line(90, 160, 540, 170);
    cases.push_back({"single column", p});
  }
  {
    Page p;  // a table: narrow cells in rows, a gap wide enough for a gutter between each
    for (int row = 0; row < 8; ++row) {
      const float top = 100 + 14 * row;
      p.line(72, top, 160, top + 10);
      p.line(200, top, 230, top + 10);
      p.line(290, top, 320, top + 10);
      p.line(350, top, 390, top + 10);
      p.line(420, top, 505, top + 10);
    }
    cases.push_back({"table of narrow cells", p});
  }
  {
    Page p;  // a table whose wide cells hold short words: not running text
    for (int row = 0; row < 8; ++row) {
      const float top = 100 + 14 * row;
      p.line(72, top, 300, top + 10);                        // a long description, every row
      p.line(320, top, 360 + 5 * row, top + 10);             // a short name in a wide column
      if (row == 0) p.line(320, top + 200, 520, top + 210);  // one wide note lower down
    }
    cases.push_back({"table with a wide column of short cells", p});
  }
  {
    Page p;  // a form: two fields side by side on two rows, then full-width text
    p.line(72, 80, 290, 90);
    p.line(320, 80, 540, 90);
    p.line(72, 94, 290, 104);
    p.line(320, 94, 540, 104);
    p.column(72, 540, 120, 5);
    cases.push_back({"two rows side by side", p});
  }
  {
    Page p;  // a running head in two halves over single-column text
    p.line(72, 30, 250, 40);
    p.line(400, 30, 540, 40);
    p.column(72, 540, 60, 10);
    cases.push_back({"running head", p});
  }
  cases.push_back({"no lines", Page{}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<PageRegion> r = c.page.split();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].kind, RegionKind::Band);
    EXPECT_FLOAT_EQ(r[0].left, 0);
    EXPECT_FLOAT_EQ(r[0].right, kPageRight);
    EXPECT_EQ(r[0].lines, Range(0, static_cast<int>(c.page.lines.size())));
  }
}

TEST(PageRegions, OneLineFooterUnderTheColumnsIsItsOwnBand) {
  // Across both columns, or a page number that falls within the left column's width.
  for (const LineBox footer : {LineBox{72, 740, 540, 750}, LineBox{280, 740, 290, 750}}) {
    Page p;
    p.column(72, 300, 72, 20);
    p.column(312, 540, 72, 20);
    p.lines.push_back(footer);
    const std::vector<PageRegion> r = p.split();
    ASSERT_EQ(r.size(), 3u) << footer.left;
    EXPECT_EQ(r[2].kind, RegionKind::Band);
    EXPECT_EQ(r[2].lines, std::vector<int>{40});
    EXPECT_FLOAT_EQ(r[2].left, 0);
    EXPECT_FLOAT_EQ(r[2].right, kPageRight);
    EXPECT_EQ(r[0].lines, Range(0, 20));
  }
}

TEST(PageRegions, HeadingBesideTheFirstLinesOfTheColumnsStaysWithTheColumns) {
  // A centred title, then a heading at the top of the left column level with the first line of
  // the right column: a narrow channel runs from the title past the heading, yet the heading and
  // that line are the columns' first row, not part of the title's band.
  Page p;
  const int title = p.line(156, 40, 456, 58);
  const int heading = p.line(72, 70, 134, 84);
  const int rightFirst = p.line(312, 72, 540, 82);
  const int left = p.column(72, 300, 96, 12);
  const int right = p.column(312, 540, 84, 13);
  const std::vector<PageRegion> r = p.split();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].lines, std::vector<int>{title});
  std::vector<int> leftLines{heading};
  for (int k : Range(left, 12)) leftLines.push_back(k);
  std::vector<int> rightLines{rightFirst};
  for (int k : Range(right, 13)) rightLines.push_back(k);
  EXPECT_EQ(r[1].lines, leftLines);
  EXPECT_EQ(r[2].lines, rightLines);
}

TEST(PageRegions, BlankAndDamagedLinesGoToTheRegionAroundThemAndShapeNothing) {
  Page p;
  p.column(72, 300, 72, 10);
  p.column(312, 540, 72, 10);
  const int blankRight = p.line(400, 100, 410, 110, true);
  const int wideBlank = p.line(0, 300, 612, 310, true);  // would end the columns were it text
  const int nan = p.line(NAN, 90, 200, 100);
  p.column(72, 300, 312, 5);
  p.column(312, 540, 312, 5);
  const std::vector<PageRegion> r = p.split();
  ASSERT_EQ(r.size(), 2u) << Shape(r);  // the columns run on past the blank line
  const auto holds = [](const PageRegion& region, int line) {
    for (int k : region.lines) {
      if (k == line) return true;
    }
    return false;
  };
  EXPECT_TRUE(holds(r[1], blankRight));
  EXPECT_EQ(r[0].lines.size() + r[1].lines.size(), p.lines.size());
  int places = 0;
  for (const PageRegion& region : r) places += holds(region, wideBlank) + holds(region, nan);
  EXPECT_EQ(places, 2);  // each in exactly one region
}

TEST(PageRegions, EveryLineLandsInExactlyOneRegionOnAnyPage) {
  // Random pages of text rows, narrow cells, blank and damaged lines: whatever the split, no line
  // is lost or read twice, and each region keeps the input order.
  std::mt19937 random(20261216);
  std::uniform_real_distribution<float> x(-20, 640);
  std::uniform_real_distribution<float> width(1, 300);
  std::uniform_real_distribution<float> y(-20, 860);
  for (int pageNo = 0; pageNo < 300; ++pageNo) {
    Page p;
    const int count = static_cast<int>(random() % 120);
    for (int k = 0; k < count; ++k) {
      const float left = x(random);
      const float top = y(random);
      const int kind = static_cast<int>(random() % 20);
      if (kind == 0) {
        p.line(NAN, top, left, top + 10);
      } else {
        p.line(left, top, left + width(random), top + 4 + static_cast<float>(random() % 20),
               kind == 1);
      }
    }
    if (pageNo % 3 == 0) {  // some pages with real columns among the noise
      p.column(72, 300, 100, 25);
      p.column(312, 540, 100, 25);
    }
    const std::vector<PageRegion> r =
        p.split(pageNo % 2 ? ReadingDirection::RightToLeft : ReadingDirection::LeftToRight);
    std::vector<int> seen(p.lines.size(), 0);
    for (const PageRegion& region : r) {
      for (std::size_t k = 0; k < region.lines.size(); ++k) {
        ++seen[static_cast<std::size_t>(region.lines[k])];
        if (k > 0) {
          EXPECT_LT(region.lines[k - 1], region.lines[k]);
        }
      }
    }
    for (std::size_t i = 0; i < seen.size(); ++i)
      ASSERT_EQ(seen[i], 1) << "page " << pageNo << " line " << i;
  }
}

}  // namespace
