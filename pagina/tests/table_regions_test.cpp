// The table finder on hand-built pages of bare boxes: rules drawn as a grid, a rule left out
// (merged cells), text aligned in columns without rules, running text in columns that must stay
// text, and a table running on across a page break.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pagina/TableRegions.h"

namespace {

using page_regions::LineBox;
using table_regions::Cell;
using table_regions::Rule;
using table_regions::Table;

struct Page {
  std::vector<Rule> rules;
  std::vector<LineBox> lines;

  void hrule(float y, float x0, float x1, float width = 0.5f, std::uint32_t colour = 0) {
    rules.push_back(
        {{x0 - width / 2, y - width / 2, x1 + width / 2, y + width / 2}, width, colour, false});
  }
  void vrule(float x, float y0, float y1, float width = 0.5f, std::uint32_t colour = 0) {
    rules.push_back(
        {{x - width / 2, y0 - width / 2, x + width / 2, y1 + width / 2}, width, colour, false});
  }
  void fill(float x0, float y0, float x1, float y1, std::uint32_t colour) {
    rules.push_back({{x0, y0, x1, y1}, 0, colour, true});
  }
  int line(float left, float top, float right, float height = 10) {
    lines.push_back({left, top, right, top + height});
    return static_cast<int>(lines.size()) - 1;
  }
  // A ruled grid: column edges `xs`, row edges `ys`, every rule drawn; one word per cell.
  void grid(const std::vector<float>& xs, const std::vector<float>& ys) {
    for (float y : ys) hrule(y, xs.front(), xs.back());
    for (float x : xs) vrule(x, ys.front(), ys.back());
    for (std::size_t r = 0; r + 1 < ys.size(); ++r) {
      for (std::size_t c = 0; c + 1 < xs.size(); ++c) line(xs[c] + 4, ys[r] + 4, xs[c] + 40);
    }
  }
  std::vector<Table> find() const { return table_regions::findTables(rules, lines); }
};

const Cell* cellAt(const Table& t, int row, int column) {
  for (const Cell& c : t.cells) {
    if (c.row == row && c.column == column) return &c;
  }
  return nullptr;
}

struct Shape {
  int rows;
  int columns;
  int cells;
  bool ruled;
  int lines = -1;  // the lines inside, when the case counts them
};

Shape shapeOf(const Table& t) {
  return {static_cast<int>(t.rows.size()) - 1, static_cast<int>(t.columns.size()) - 1,
          static_cast<int>(t.cells.size()), t.ruled, static_cast<int>(t.lines.size())};
}

TEST(TableRegions, FindsTablesOfTheRightShapeAndLeavesTextAlone) {
  struct Case {
    const char* name;
    Page page;
    std::vector<Shape> expected;  // top to bottom
  };
  std::vector<Case> cases;

  {  // A full grid of 3 rows and 4 columns.
    Case c{"grid", {}, {{3, 4, 12, true}}};
    c.page.grid({50, 150, 250, 350, 450}, {100, 120, 140, 160});
    cases.push_back(std::move(c));
  }
  {  // One box around a paragraph, and a row of form fields: text in frames, no table.
    Case c{"box and row of fields", {}, {}};
    c.page.grid({50, 500}, {100, 160});
    c.page.grid({50, 150, 250, 350}, {200, 220});
    cases.push_back(std::move(c));
  }
  {  // Horizontal rules only (a rule under each heading): nothing to build a grid from.
    Case c{"rules under headings", {}, {}};
    for (float y : {100.0f, 200.0f, 300.0f, 400.0f}) {
      c.page.hrule(y, 50, 550);
      c.page.line(50, y - 14, 300);
    }
    cases.push_back(std::move(c));
  }
  {  // A grid with text running across its inner rules: underlined running text, not cells.
    Case c{"text across rules", {}, {}};
    for (float y : {100.0f, 112.0f, 124.0f, 136.0f}) c.page.hrule(y, 50, 550);
    for (float x : {50.0f, 300.0f, 550.0f}) c.page.vrule(x, 100, 136);
    for (float y : {101.0f, 113.0f, 125.0f}) c.page.line(52, y, 540);
    cases.push_back(std::move(c));
  }
  {  // Options aligned in three columns over four rows, without a rule.
    Case c{"borderless aligned rows", {}, {{4, 3, 12, false}}};
    for (int r = 0; r < 4; ++r) {
      c.page.line(50, 100 + 14 * r, 90);
      c.page.line(150, 100 + 14 * r, 200);
      c.page.line(250, 100 + 14 * r, 330 + 20 * (r % 2));
    }
    cases.push_back(std::move(c));
  }
  {  // Two rows aligned are no table; a third row is.
    Case c{"two rows", {}, {}};
    for (int r = 0; r < 2; ++r) {
      c.page.line(50, 100 + 14 * r, 90);
      c.page.line(150, 100 + 14 * r, 200);
    }
    cases.push_back(std::move(c));
  }
  {  // Running text in two columns: every row holds two aligned lines, each filling its column.
    Case c{"running text in columns", {}, {}};
    for (int r = 0; r < 30; ++r) {
      c.page.line(50, 100 + 12 * r, r % 7 == 6 ? 180 : 290);
      c.page.line(310, 100 + 12 * r, r % 9 == 8 ? 400 : 550);
    }
    cases.push_back(std::move(c));
  }
  {  // A reference card: a command, then what it does; long descriptions go on under themselves.
    Case c{"reference card", {}, {{4, 2, 8, false}}};
    float y = 100;
    for (int r = 0; r < 4; ++r) {
      c.page.line(50, y, 80 + 10 * r);
      c.page.line(140, y, 260 + 15 * r);
      y += 12;
      if (r == 1) {
        c.page.line(140, y, 230);  // the description's second line
        y += 12;
      }
    }
    cases.push_back(std::move(c));
  }
  {  // Rows with space after each (18 apart, lines 12 apart): a cell's next lines, in any
     // column, go on in its row; a paragraph set right under the last row runs across the gutter
     // and stays text.
    Case c{"cells wrapping, rows spaced", {}, {{3, 2, 6, false, 9}}};
    c.page.line(50, 100, 110);
    c.page.line(150, 100, 300);
    c.page.line(50, 112, 100);  // the first cell's second line
    c.page.line(150, 112, 290);
    c.page.line(150, 124, 200);  // the second cell's third line
    c.page.line(50, 142, 105);
    c.page.line(150, 142, 260);
    c.page.line(50, 160, 95);
    c.page.line(150, 160, 280);
    c.page.line(50, 172, 400);  // the paragraph after the table
    cases.push_back(std::move(c));
  }
  {  // A statement: the years stand over the figures (set flush right), the first column's head
     // left empty. Right on top of the first row, the line over the later columns is instead the
     // first line of head cells set on two lines ("Time to" over "peak"): one row with it.
    for (const bool touching : {false, true}) {
      Case c{touching ? "head cells on two lines" : "head over the later columns",
             {},
             {touching ? Shape{3, 3, 9, false, 11} : Shape{4, 3, 12, false, 11}}};
      c.page.line(220, 100, 250);
      c.page.line(300, 100, 330);
      const float first = touching ? 111 : 118;
      for (int r = 0; r < 3; ++r) {
        c.page.line(50, first + 14 * r, 130 + 10 * r);
        c.page.line(220 - 5 * r, first + 14 * r, 250);
        c.page.line(300 - 5 * r, first + 14 * r, 330);
      }
      cases.push_back(std::move(c));
    }
  }
  {  // A head ruled off from the body (a table set by pandoc) at the top of a page: the row the
     // page break split leaves a line alone under it, which stays in the table. Without the rule
     // that line ends the rows above it.
    for (const bool ruled : {true, false}) {
      Case c{ruled ? "split row under a ruled head" : "split row, head not ruled",
             {},
             {ruled ? Shape{5, 3, 15, false} : Shape{3, 3, 9, false}}};
      c.page.line(50, 100, 100);
      c.page.line(200, 100, 240);
      c.page.line(300, 100, 340);
      if (ruled) c.page.hrule(112, 50, 340);
      c.page.line(50, 118, 120);  // the end of the first cell of the row split
      for (int r = 0; r < 3; ++r) {
        c.page.line(50, 136 + 18 * r, 130);
        c.page.line(210, 136 + 18 * r, 240);
        c.page.line(310, 136 + 18 * r, 340);
      }
      cases.push_back(std::move(c));
    }
  }
  {  // Two lists of names side by side, each at its own pitch: their lines drift apart, the
     // rows' pieces stand at different heights, and no row is a table's.
    Case c{"two lists side by side", {}, {}};
    for (int r = 0; r < 12; ++r) {
      c.page.line(50, 100 + 12.3f * r, 120 + 7 * (r % 3));
      c.page.line(300, 101 + 12.5f * r, 370 + 5 * (r % 4));
    }
    cases.push_back(std::move(c));
  }
  {  // Two reference cards' tables with the same columns, a heading between them: the first's
     // wrapped descriptions are its own lines, and show no running text to the second.
    Case c{"two tables of one card", {}, {{3, 2, 6, false}, {3, 2, 6, false}}};
    for (const float top : {100.0f, 250.0f}) {
      for (int r = 0; r < 3; ++r) {
        const float y = top + 30 * r;
        c.page.line(50, y, 100);
        c.page.line(150, y, 400);
        c.page.line(150, y + 12, 220);  // the description's second line
      }
    }
    c.page.line(50, 215, 200, 14);  // the heading of the second
    cases.push_back(std::move(c));
  }
  {  // Rows whose command nearly touches its description come as one line across both cells,
     // the description going on under it: such lines go on the line above them and show no
     // running text to the tables beside them.
    Case c{"rows read as one line", {}, {{3, 2, 6, false}, {3, 2, 6, false}}};
    for (const float top : {100.0f, 250.0f}) {
      for (int r = 0; r < 3; ++r) {
        c.page.line(50, top + 14 * r, 90 + 5 * r);
        c.page.line(150, top + 14 * r, 260 + 20 * (r % 2));
      }
    }
    for (int r = 0; r < 2; ++r) {
      c.page.line(50, 300 + 26 * r, 300);  // the command and the description's first line
      c.page.line(150, 312 + 26 * r, 220);
    }
    cases.push_back(std::move(c));
  }
  {  // A reference card in three page columns, each with a table of commands whose rows stand
     // at their own heights: each page column's rows make its own table, none runs across.
    Case c{"tables in page columns", {}, {{5, 2, 10, false}, {5, 2, 10, false}, {5, 2, 10, false}}};
    const float lefts[] = {36, 288, 540};
    const float starts[] = {100, 104, 109};
    for (int col = 0; col < 3; ++col) {
      float y = starts[col];
      for (int r = 0; r < 5; ++r) {
        c.page.line(lefts[col], y, lefts[col] + 40 + 4 * r);
        c.page.line(lefts[col] + 70, y, lefts[col] + 200);
        if ((r + col) % 2 == 0) {
          y += 11;
          c.page.line(lefts[col] + 70, y, lefts[col] + 150);  // the description's next line
        }
        y += 14;
      }
    }
    cases.push_back(std::move(c));
  }
  {  // Latin commands beside CJK descriptions, whose face's box is twice as tall: their edges
     // never agree, their middles do.
    Case c{"commands beside a CJK face", {}, {{4, 2, 8, false}}};
    for (int r = 0; r < 4; ++r) {
      c.page.line(50, 106 + 30 * r, 100);
      c.page.line(150, 100 + 30 * r, 220 + 25 * (r % 3), 22);
    }
    cases.push_back(std::move(c));
  }
  {  // Two page columns of a reference card, Latin commands beside descriptions in a CJK face
     // of a greater ascent (boxes of near one height, tops two points apart), a command too long
     // for its cell going on alone under itself, descriptions wrapping; the right page column
     // starts higher and ends sooner than the left one.
    Case c{"a card's page columns in two faces", {}, {{4, 2, 8, false}, {3, 2, 6, false}}};
    const auto box = [&](float l, float t, float r, float b) {
      c.page.lines.push_back({l, t, r, b});
    };
    box(34.1f, 72.6f, 53.1f, 83.7f);  // the left column's heading
    for (const float y : {85.4f, 100.1f, 129.0f}) {
      box(34.1f, y, 95.5f, y + 9.9f);
      box(130.5f, y + 2.14f, 258, y + 11.66f);
    }
    box(130.5f, 116.45f, 164.5f, 126.0f);  // the second description's next line
    box(299.6f, 33.9f, 318.6f, 45.0f);     // the right column's heading
    box(299.6f, 48.71f, 379.8f, 58.6f);
    box(396, 48.95f, 506.5f, 58.47f);
    box(299.6f, 63.05f, 308.1f, 72.57f);  // the command's next line
    box(299.6f, 77.51f, 378, 87.41f);
    box(396, 77.75f, 515, 87.27f);
    box(396, 91.85f, 413, 101.37f);
    box(299.6f, 106.41f, 383.1f, 116.31f);
    box(396, 106.65f, 523.5f, 116.17f);
    box(396, 120.75f, 413, 130.27f);
    box(299.6f, 133.31f, 355.8f, 143.21f);
    box(396, 135.45f, 523.5f, 144.97f);
    box(396, 149.55f, 421.5f, 159.07f);
    cases.push_back(std::move(c));
  }
  {  // A ruled table above an unruled one.
    Case c{"ruled then unruled", {}, {{2, 2, 4, true}, {3, 2, 6, false}}};
    c.page.grid({50, 200, 350}, {100, 120, 140});
    for (int r = 0; r < 3; ++r) {
      c.page.line(50, 200 + 14 * r, 90);
      c.page.line(150, 200 + 14 * r, 200);
    }
    cases.push_back(std::move(c));
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Table> tables = c.page.find();
    ASSERT_EQ(tables.size(), c.expected.size());
    for (std::size_t k = 0; k < tables.size(); ++k) {
      const Shape s = shapeOf(tables[k]);
      EXPECT_EQ(s.rows, c.expected[k].rows);
      EXPECT_EQ(s.columns, c.expected[k].columns);
      EXPECT_EQ(s.cells, c.expected[k].cells);
      EXPECT_EQ(s.ruled, c.expected[k].ruled);
      if (c.expected[k].lines >= 0) EXPECT_EQ(s.lines, c.expected[k].lines);
    }
  }
}

// Where a rule is missing the cells on both sides are one: across (gridSpan) and down (vMerge).
// Each side keeps the rule drawn there; a box filled behind a cell shades it.
TEST(TableRegions, MissingRulesMergeCellsAndRulesAndFillsStayWithTheirCells) {
  Page p;
  const std::vector<float> xs{50, 150, 250, 350};
  const std::vector<float> ys{100, 120, 140, 160};
  p.fill(50, 100, 350, 120, 0xD9D9D9);    // the header row, shaded
  p.hrule(100, 50, 350, 2.0f, 0x0000FF);  // a thick red top rule
  p.hrule(120, 50, 350);
  p.hrule(140, 50, 250);  // missing over the last column: rows 1 and 2 merge there
  p.hrule(160, 50, 350);
  p.vrule(50, 100, 160);
  p.vrule(150, 120, 160);  // missing in the header row: its first two cells merge
  p.vrule(250, 100, 160);
  p.vrule(350, 100, 160);
  const int header = p.line(60, 104, 200);
  const int tall = p.line(260, 124, 300);
  const int tall2 = p.line(260, 144, 300);
  p.line(60, 124, 100);
  const std::vector<Table> tables = p.find();
  ASSERT_EQ(tables.size(), 1u);
  const Table& t = tables[0];
  EXPECT_EQ(shapeOf(t).rows, 3);
  EXPECT_EQ(shapeOf(t).columns, 3);
  ASSERT_EQ(t.cells.size(), 7u);
  const Cell* top = cellAt(t, 0, 0);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->columnSpan, 2);
  EXPECT_EQ(top->rowSpan, 1);
  EXPECT_EQ(top->lines, std::vector<std::int32_t>{header});
  EXPECT_FLOAT_EQ(top->borders[table_regions::kTop].width, 2.0f);
  EXPECT_EQ(top->borders[table_regions::kTop].colour, 0x0000FFu);
  EXPECT_EQ(top->shading, 0xD9D9D9);
  const Cell* merged = cellAt(t, 1, 2);
  ASSERT_NE(merged, nullptr);
  EXPECT_EQ(merged->rowSpan, 2);
  EXPECT_EQ(merged->lines, (std::vector<std::int32_t>{tall, tall2}));
  EXPECT_EQ(merged->shading, -1);
  EXPECT_FLOAT_EQ(merged->borders[table_regions::kRight].width, 0.5f);
  EXPECT_EQ(cellAt(t, 2, 2), nullptr) << "covered by the merged cell";
  EXPECT_EQ(t.lines.size(), 4u);
}

// A table at the end of one page and the top of the next with the same columns is one table; a
// header row repeated on the second page is a header row, not a row of its own.
TEST(TableRegions, TableAcrossAPageBreak) {
  Page first, second, other;
  first.grid({50, 150, 300}, {600, 620, 640, 660, 680});
  second.grid({50, 150, 300}, {50, 70, 90});
  other.grid({50, 200, 300}, {50, 70, 90});
  const auto a = first.find();
  const auto b = second.find();
  const auto c = other.find();
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(b.size(), 1u);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_TRUE(table_regions::continuesTable(a[0], b[0]));
  EXPECT_FALSE(table_regions::continuesTable(a[0], c[0]));

  using Rows = std::vector<std::vector<std::u16string>>;
  const Rows head{{u"Name", u"Value"}, {u"alpha", u"1"}, {u"beta", u"2"}};
  struct HeaderCase {
    Rows next;
    std::int32_t repeated;
  };
  const HeaderCase headers[] = {
      {{{u"Name", u"Value"}, {u"gamma", u"3"}}, 1},
      {{{u"gamma", u"3"}, {u"delta", u"4"}}, 0},
      {{{u"Name", u"Value"}}, 0},  // the header alone on the page: nothing follows it
      {{{u"Name", u"Value"}, {u"alpha", u"1"}, {u"eps", u"5"}}, 2},
  };
  for (const HeaderCase& h : headers)
    EXPECT_EQ(table_regions::repeatedHeaderRows(head, h.next), h.repeated);
  const Rows empty{{u"", u""}, {u"x", u"y"}};
  EXPECT_EQ(table_regions::repeatedHeaderRows(empty, {{u"", u""}, {u"z", u"w"}}), 0);
}

}  // namespace

#include "pagina/FloatingPictures.h"

namespace {

// A picture with text level with it on one side floats on the other; a wide picture, or one
// with a line or two beside it (a caption's end), stays inline.
TEST(FloatingPictures, APictureBesideTextFloatsOnItsSide) {
  using floating_pictures::Float;
  const auto column = [](float left, float right, float top, int count) {
    std::vector<LineBox> lines;
    for (int k = 0; k < count; ++k) lines.push_back({left, top + 12 * k, right, top + 12 * k + 10});
    return lines;
  };
  struct Case {
    const char* name;
    LineBox picture;
    std::vector<LineBox> lines;
    Float expected;
  };
  std::vector<LineBox> both = column(50, 230, 100, 20);
  const std::vector<LineBox> right = column(390, 550, 100, 5);
  both.insert(both.end(), right.begin(), right.end());
  const Case cases[] = {
      {"left column figure, text on the right",
       {50, 120, 290, 300},
       column(310, 550, 100, 20),
       Float::Left},
      {"right column figure, text on the left",
       {310, 120, 550, 300},
       column(50, 290, 100, 20),
       Float::Right},
      {"alone across the page", {50, 120, 550, 300}, column(50, 550, 320, 10), Float::Inline},
      {"narrow but nothing beside it",
       {200, 120, 400, 300},
       column(50, 550, 320, 10),
       Float::Inline},
      {"two lines beside it", {50, 120, 290, 300}, column(310, 550, 280, 3), Float::Inline},
      {"column text under it does not count",
       {50, 120, 290, 300},
       column(50, 290, 310, 20),
       Float::Inline},
      {"in the middle, more text on the left", {240, 120, 380, 300}, both, Float::Right},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(floating_pictures::placeOf(c.picture, c.lines, 50, 550), c.expected);
  }
}

}  // namespace

namespace {

// An index set in two columns: its entries line up in rows here and there, but above and below
// those rows the right column goes on by itself (a wrapped entry on the left leaves its row
// with nothing at the left column's start): columns of text, no table. A form's boxes, mostly
// merged or empty, are no table either.
TEST(TableRegions, IndexColumnsAndFormsAreNoTables) {
  Page index;
  float y = 100;
  for (int r = 0; r < 24; ++r) {
    if (r % 5 == 4) {
      index.line(62, y, 200);  // the left entry's second line, indented
    } else {
      index.line(50, y, 150 + 13 * (r % 4));
    }
    index.line(310, y, 400 + 11 * (r % 3));
    y += 12;
  }
  EXPECT_TRUE(index.find().empty());

  Page form;  // a grid of 6 x 6 positions with two labels in it
  form.grid({50, 100, 150, 200, 250, 300, 350}, {100, 120, 140, 160, 180, 200, 220});
  form.lines.erase(form.lines.begin() + 2, form.lines.end());
  EXPECT_TRUE(form.find().empty());
}

}  // namespace
