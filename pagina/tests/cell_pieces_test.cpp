// Where one line of the page record holds two cells: cut at a gutter's gap between two faces,
// and left whole where the gap is a list label's tab, typed spaces, code beside its comment or
// too narrow.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pagina/CellPieces.h"
#include "pagina/tests/PageFixture.h"

namespace {

struct Part {
  float left, right;
  std::u16string text;
  const char* font;
};

TEST(CellPieces, ALineIsCutWhereTwoCellsMeetAndNowhereElse) {
  const char* mono = "DejaVuSansMono-Bold";
  const char* sans = "DejaVuSans";
  const struct {
    const char* name;
    std::vector<Part> parts;
    std::vector<std::pair<int, int>> pieces;  // item ranges
  } kCases[] = {
      {"a command beside its description, the joining space leading the second",
       {{34, 95.5f, u"mkdir -p DIR", mono}, {107.8f, 223, u" Make DIR and any missing", sans}},
       {{0, 1}, {1, 2}}},
      {"the same with the joining space an item of its own",
       {{34, 95.5f, u"mkdir -p DIR", mono},
        {95.5f, 95.5f, u" ", sans},
        {107.8f, 223, u"Make DIR and any missing", sans}},
       {{0, 2}, {2, 3}}},
      {"a gap narrower than a gutter",
       {{34, 95.5f, u"ls -la", mono}, {100, 223, u" List", sans}},
       {{0, 2}}},
      {"one face across the gap",
       {{34, 95.5f, u"Total", sans}, {120, 223, u" 1,234", sans}},
       {{0, 2}}},
      {"a list's number set off by a tab",
       {{34, 44, u"1.", sans}, {70, 223, u"Apples", mono}},
       {{0, 2}}},
      {"spaces typed up to a comment",
       {{99, 200, u"    unsigned baud;       ", mono}, {230, 330, u"/* 300 */", "Courier-Oblique"}},
       {{0, 2}}},
      {"code in fixed pitch on both sides",
       {{99, 160, u"x = 1;", mono}, {230, 330, u" // one", "Courier-Oblique"}},
       {{0, 2}}},
      {"three cells",
       {{34, 80, u"-v", mono}, {100, 160, u" verbose", sans}, {180, 260, u" 2", mono}},
       {{0, 1}, {1, 2}, {2, 3}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    PageFixture f;
    stPdfLine* line = f.line(c.parts.front().left, 100, c.parts.back().right, 110);
    for (const Part& p : c.parts) f.text(line, p.left, p.text, p.font, 8.5)->right = p.right;
    std::vector<std::pair<int, int>> got;
    for (const pagina::CellPiece& p : pagina::cellPieces(*line)) got.emplace_back(p.first, p.end);
    EXPECT_EQ(got, c.pieces);
  }
}

TEST(CellPieces, APieceSpansTheTextOfItsItems) {
  PageFixture f;
  stPdfLine* line = f.line(34, 100, 223, 110);
  f.text(line, 34, u"mkdir -p DIR", "DejaVuSansMono-Bold", 8.5)->right = 95.5f;
  f.text(line, 107.8f, u" Make DIR", "DejaVuSans", 8.5)->right = 150;
  f.text(line, 150, u" and any missing", "DejaVuSans", 8.5)->right = 223;
  const std::vector<pagina::CellPiece> pieces = pagina::cellPieces(*line);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_FLOAT_EQ(pieces[0].left, 34);
  EXPECT_FLOAT_EQ(pieces[0].right, 95.5f);
  EXPECT_FLOAT_EQ(pieces[1].left, 107.8f);
  EXPECT_FLOAT_EQ(pieces[1].right, 223);
  EXPECT_EQ(pieces[1].end, 3);
}

}  // namespace
