// Finds the tables of a page, the third kind of region beside columns and drawings. Works on bare
// boxes (page units, y down): the page's text line boxes and the straight rules and filled boxes
// its paths draw; no page record, no library, so hand-built pages test it directly.
// - A ruled table is a grid of drawn rules: its columns and rows stand between the rules, a cell
//   covers several grid positions where a rule between them is missing (a merge), each side of a
//   cell keeps the rule drawn there (width and colour), and a box filled behind a cell shades it.
// - An unruled table is text aligned in columns across at least kMinRows rows of short cells
//   (options and their meanings, a reference card's "command  description" rows, figures in a
//   statement). Running text set in columns fills its column line after line and stays text.
// A table holds every text line whose middle lies inside it; each line lands in one cell.
// Never throws beyond std::bad_alloc.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pagina/PageRegions.h"

namespace table_regions {

// Rules closer than this meet (a corner drawn a little short, a stroke's half width).
constexpr float kMeet = 2.5f;
// A filled box no thicker than this is a rule; a thicker one shades what lies on it.
constexpr float kRuleThickness = 2.5f;
// A rule covers a cell's side when it runs along this share of it.
constexpr float kCovers = 0.6f;
// A grid is a table when its inner column rules run through at least kMinColumnRules of its rows,
// at least kMinDistinctCells of its positions are cells of their own (not merged) and at least
// kMinFilledCells of its cells hold text; a form's boxes and a plot's grid fail one of them.
constexpr float kMinColumnRules = 0.6f;
constexpr float kMinDistinctCells = 0.5f;
constexpr float kMinFilledCells = 0.4f;
// A page drawn with more straight pieces than this is a drawing (a map, a plot's grid).
constexpr std::size_t kMaxPieces = 3000;
// Unruled tables: rows in a run, column starts (or ends) agreeing within kAlign, cells apart by
// at least a gutter, and fewer than half of the cells filling their column (running text fills it).
constexpr std::int32_t kMinRows = 3;
constexpr float kAlign = 3.0f;
constexpr float kCellGap = 9.0f;
// The cells of an unruled row share their tops or their bottoms within this.
constexpr float kLevel = 0.6f;
// A line less than this share of another's height is set in another face (a Latin command beside
// a CJK description): the two stand level when their middles lie within kOtherFaceMiddle of the
// shorter one's height, for faces of different ascents set in one row have their edges apart.
// Lines of one face and size have boxes of one height.
constexpr float kOtherFace = 0.97f;
constexpr float kOtherFaceMiddle = 0.25f;
constexpr float kFillsColumn = 0.85f;
// Lines elsewhere on the page starting at a later column's place, in rows with nothing in the
// first column, that show the columns to be columns of text.
constexpr std::int32_t kMinColumnsGoOn = 2;
// A white channel through the whole text is a gutter between page columns when, on either side,
// fewer than this share of the lines beside it stand level with a line on its other side.
constexpr float kFlowsLevel = 0.8f;
// Two sides whose lines run over the same stretch of the page (this share of it at least) are a
// table's as soon as this share of the lines on one side have a level partner: the other lines
// are cells' next lines.
constexpr float kSidesTogether = 0.7f;
constexpr float kWrappedLevel = 0.5f;
// A row of an unruled table follows the one above within this many of its line heights.
constexpr float kRowGap = 1.6f;
// Rows further apart than kRowSpacing times the closest pitch of a table's lines show space
// after each row; lines within kLinePitch of that pitch are then one cell's lines, in any column.
constexpr float kRowSpacing = 1.15f;
constexpr float kLinePitch = 1.08f;
// A cell's line ending within this share of its column's width from the column's widest line
// fills the cell: the line under it, alone in that column, is the cell's next line.
constexpr float kFullCell = 0.15f;

struct Rule {
  page_regions::LineBox box;
  float width = 0;           // stroke width; 0 for a filled box
  std::uint32_t colour = 0;  // 0x00BBGGRR
  bool fill = false;
};

struct Border {
  float width = 0;  // 0: no line on this side
  std::uint32_t colour = 0;
};

enum Side { kTop = 0, kLeft = 1, kBottom = 2, kRight = 3 };

struct Cell {
  std::int32_t row = 0;
  std::int32_t column = 0;
  std::int32_t rowSpan = 1;
  std::int32_t columnSpan = 1;
  Border borders[4];
  std::int64_t shading = -1;        // 0x00BBGGRR, or -1
  std::vector<std::int32_t> lines;  // indices into the page's lines, top to bottom
};

struct Table {
  bool ruled = false;
  float left = 0, top = 0, right = 0, bottom = 0;
  std::vector<float> columns;  // x of the column edges, left to right: one more than the columns
  std::vector<float> rows;     // y of the row edges, top to bottom: one more than the rows
  std::vector<Cell> cells;     // by row, then column; a merged cell once, at its top left
  std::vector<std::int32_t> lines;  // every line inside, in input order
  std::int32_t headerRows = 0;      // rows repeated at the top of each page (continueTable)
};

// The tables of a page, top to bottom. `lines` are the page's text line boxes (blank ones are
// placed in cells but shape nothing).
std::vector<Table> findTables(const std::vector<Rule>& rules,
                              const std::vector<page_regions::LineBox>& lines);

// Whether `next`, at the top of the following page, continues `previous`, which ends its page:
// the same columns, within kMeet. Column counts alike but edges elsewhere are another table.
bool continuesTable(const Table& previous, const Table& next);

// How many rows at the top of `next` repeat the rows at the top of the table it continues:
// `firstRows` are the texts of the table's first rows, `nextRows` those of next's rows, one text
// per grid column (a merged cell's text at its first column, "" elsewhere).
std::int32_t repeatedHeaderRows(const std::vector<std::vector<std::u16string>>& firstRows,
                                const std::vector<std::vector<std::u16string>>& nextRows);

}  // namespace table_regions
