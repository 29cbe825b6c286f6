// Divides a page into the regions it is read in: full-width bands from top to bottom and, inside a
// band, columns separated by a vertical gutter of white space that runs through the whole band.
// The PDF library delivers lines in content-stream order and knows nothing of columns, so without
// this a two-column page sorted by top reads line 1 of the left column, line 1 of the right one,
// line 2 of the left... Works on bare line boxes (page units, y down): no page record, no library,
// so hand-built pages test it directly. Never throws beyond std::bad_alloc.
#pragma once

#include <cstdint>
#include <vector>

namespace page_regions {

// A gap in the lines' X-projection this wide or wider may separate columns: wider than the gap
// that splits a row into two lines (0.8 em of body text), narrower than any column gutter.
constexpr float kMinGutter = 9.0f;
// A column narrower than this is a table cell, a label or a number, not running text.
constexpr float kMinColumnWidth = 100.0f;
// A line at least this share of its column's width fills it. A column of running text has at
// least half its lines filling it, or this many (the text beside a figure with many labels); a
// table's column of cells rarely has either.
constexpr float kFillingLine = 0.6f;
constexpr std::int32_t kMinFillingLines = 8;
// A last row of a band this far below all its other lines is a footer, not a column's end.
constexpr float kFooterGap = 24.0f;
// Rows whose tops lie this close are level: a table's cells across its columns.
constexpr float kLevelRows = 1.0f;
// Every column holds at least this many lines: a row or two side by side (a form's fields, a
// running head's two halves, a formula's end on the right) reads the same either way, and
// keeping it whole keeps such a row in one paragraph.
constexpr std::int32_t kMinColumnLines = 3;

struct LineBox {
  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;
  bool blank = false;  // holds nothing but spaces: placed in a region, never shapes one
  bool table = false;  // a table's stand-in (quillon/convert/PageTables.h): its piece is a column
};

// Figure: a drawing shown as a picture (FigureRegions.h); the splitter itself makes none.
enum class RegionKind { Band, Column, Figure };
enum class ReadingDirection { LeftToRight, RightToLeft };

struct PageRegion {
  RegionKind kind = RegionKind::Band;
  std::int32_t band = 0;  // bands count from 0 at the top; the columns of a band share its number
  float left = 0;         // a band: the page's edges; a column: the extent of its lines
  float top = 0;
  float right = 0;
  float bottom = 0;
  std::vector<std::int32_t> lines;  // indices into the input, in input order
};

// The regions of a page in reading order: bands top to bottom, the columns of a band left to
// right (right to left for `RightToLeft`). Every input line lands in exactly one region. A page
// without columns, or without lines, gives one band with the page's edges holding every line.
std::vector<PageRegion> splitRegions(const std::vector<LineBox>& lines, float pageLeft,
                                     float pageRight, ReadingDirection direction);

}  // namespace page_regions
