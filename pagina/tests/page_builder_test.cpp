// The page model built from hand-made page records: which lines make one paragraph, which block
// is a heading, a list item (with its level, label and hanging text) or preformatted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pagina/PageBuilder.h"
#include "pagina/tests/PageFixture.h"

namespace {

using pagina::BlockKind;

// A document whose body is 10 pt regular and whose headings are 10 pt bold or 16 pt.
pagina::DocumentFonts Fonts() {
  pagina::DocumentFonts fonts;
  for (int i = 0; i < 200; ++i) fonts.addLine(10.0f, false, 80);
  for (int i = 0; i < 10; ++i) fonts.addLine(10.0f, true, 20);
  for (int i = 0; i < 5; ++i) fonts.addLine(16.0f, false, 20);
  fonts.finish();
  return fonts;
}

stPdfLine* Bold(PageFixture& f, float left, float top, float right, const std::u16string& text) {
  stPdfLine* l = f.line(left, top, right, top + 12);
  stPdfItem* it = f.text(l, left, text, "Arial-Bold", 10.0);
  it->right = right;
  return l;
}

std::u16string TextOf(const pagina::Block& b) {
  std::u16string out;
  for (const pagina::Line& line : b.lines) {
    for (const pagina::Run& run : line.runs) {
      const auto* t = static_cast<const stPdfText*>(run.item->pData);
      if (!out.empty() && run.skip == 0 && &run == &line.runs.front()) out += u' ';
      out.append(t->chars + run.skip, static_cast<std::size_t>(t->nChars - run.skip));
    }
  }
  return out;
}

TEST(PageBuilder, RaggedLinesMakeOneParagraphAndShortOnesEndIt) {
  PageFixture f;
  // Ragged right: each line stops where the next word ("consectetur", 55 wide) would not fit.
  f.textLine(72, 100, 490, 112, u"Lorem ipsum dolor sit amet, the first of three ragged");
  f.textLine(72, 113, 500, 125, u"consectetur lines that flow on as one paragraph of");
  f.textLine(72, 126, 300, 138, u"text ending here.");
  f.textLine(72, 139, 520, 151, u"A new paragraph starts after the short line.");
  const pagina::Page page = pagina::buildPage(&f.page, Fonts());
  ASSERT_EQ(page.blocks.size(), 2u);
  EXPECT_EQ(page.blocks[0].lines.size(), 3u);
  EXPECT_EQ(page.blocks[0].alignment, pagina::Alignment::Left);
  EXPECT_EQ(page.blocks[0].kind, BlockKind::Body);
  EXPECT_FLOAT_EQ(page.blocks[0].lineSpacing, 13.0f);
}

// Text set beside a picture (it flows around it) runs only up to the picture: its lines are full
// there and join into one paragraph with their own pitch, and the paragraph keeps that measure
// below the picture until its short last line; the full-width paragraph after it is one too.
TEST(PageBuilder, LinesBesideAPictureRunUpToItAndJoin) {
  PageFixture f;
  f.textLine(72, 100, 311, 112, u"Text that flows beside the picture on the");
  stPdfLine* picture = f.line(320, 98, 520, 150);
  f.image(picture, 320, 40, 10, "picture");
  f.textLine(72, 113, 312, 125, u"right, the lines stopping short of it, each");
  f.textLine(72, 126, 311, 138, u"as full as the measure beside it allows, and");
  f.textLine(72, 139, 310, 151, u"the last one under the picture's foot still");
  f.textLine(72, 152, 311, 164, u"keeps the narrow measure to its end here.");
  f.textLine(72, 165, 150, 177, u"Short end.");
  f.textLine(72, 178, 520, 190, u"A full-width paragraph under the picture runs across the page");
  f.textLine(72, 191, 200, 203, u"and ends here.");
  const pagina::Page page = pagina::buildPage(&f.page, Fonts());
  std::vector<std::size_t> lines;
  for (const pagina::Block& b : page.blocks) lines.push_back(b.lines.size());
  EXPECT_EQ(lines, (std::vector<std::size_t>{7, 2}));  // the picture is among the first's
  ASSERT_EQ(page.blocks.size(), 2u);
  EXPECT_FLOAT_EQ(page.blocks[0].lineSpacing, 13.0f);
}

TEST(PageBuilder, HeadingsStandAloneAndBoldBodyLinesDoNot) {
  struct Case {
    const char* what;
    std::u16string text;
    bool runIn;  // regular text follows on the same row
    BlockKind kind;
    std::int32_t level;
  };
  const Case cases[] = {
      {"bold line alone", u"Loading the Kiln", false, BlockKind::Heading, 2},
      {"numbered bold line", u"2. Method", false, BlockKind::Heading, 2},
      {"bold caption sentence", u"Figure 3. The kiln room.", false, BlockKind::Body, 0},
      {"run-in head", u"Cones.", true, BlockKind::Body, 0},
      {"ornaments", u"\u2756\u2756\u2756", false, BlockKind::Body, 0},
  };
  for (const Case& c : cases) {
    PageFixture f;
    f.textLine(72, 60, 520, 72, u"Body text above, a full line of it running to the right margin.");
    Bold(f, 72, 100, 200, c.text);
    if (c.runIn) f.textLine(205, 100, 520, 112, u"the rest of the row in regular type");
    f.textLine(72, 130, 520, 142,
               u"Body text below, a full line of it running to the right margin.");
    const pagina::Page page = pagina::buildPage(&f.page, Fonts());
    ASSERT_GE(page.blocks.size(), 3u) << c.what;
    EXPECT_EQ(page.blocks[1].kind, c.kind) << c.what;
    EXPECT_EQ(page.blocks[1].level, c.level) << c.what;
  }
  PageFixture f;  // a larger size ranks first
  stPdfLine* l = f.line(72, 60, 300, 80);
  f.text(l, 72, u"Operating the Kilns", "Arial", 16.0)->right = 300;
  const pagina::Page page = pagina::buildPage(&f.page, Fonts());
  ASSERT_EQ(page.blocks.size(), 1u);
  EXPECT_EQ(page.blocks[0].kind, BlockKind::Heading);
  EXPECT_EQ(page.blocks[0].level, 1);
}

TEST(PageBuilder, ListItemsWithLevelsLabelsAndHangingText) {
  PageFixture f;
  // Its bullet is drawn low, as a symbol font's can be: the line's box reaches 6 below the text.
  f.textLine(72, 100, 520, 118, u"\u2022 First point, long enough to run on to a second line that");
  f.textLine(84, 113, 300, 125, u"hangs under its text.");
  f.textLine(72, 128, 300, 140, u"\u2022 Second point.");
  f.textLine(90, 143, 300, 155, u"a) nested letter");
  f.textLine(90, 158, 300, 170, u"b) and the next");
  // A label drawn apart from its text, on the same row.
  f.textLine(72, 173, 78, 185, u"\u2022");
  f.textLine(84, 173, 300, 185, u"Third point.");
  f.textLine(72, 200, 520, 212,
             u"Body text after the list, running on to the right margin of the page.");
  const pagina::Page page = pagina::buildPage(&f.page, Fonts());
  ASSERT_EQ(page.blocks.size(), 6u);
  struct Want {
    BlockKind kind;
    std::int32_t level;
    pagina::ListLabel label;
    std::int32_t value;
    std::u16string text;
  };
  const Want want[] = {
      {BlockKind::ListItem, 0, pagina::ListLabel::Bullet, 0,
       u"First point, long enough to run on to a second line that hangs under its text."},
      {BlockKind::ListItem, 0, pagina::ListLabel::Bullet, 0, u"Second point."},
      {BlockKind::ListItem, 1, pagina::ListLabel::LowerLetter, 1, u"nested letter"},
      {BlockKind::ListItem, 1, pagina::ListLabel::LowerLetter, 2, u"and the next"},
      {BlockKind::ListItem, 0, pagina::ListLabel::Bullet, 0, u"Third point."},
      {BlockKind::Body, 0, pagina::ListLabel::Bullet, 0,
       u"Body text after the list, running on to the right margin of the page."},
  };
  for (std::size_t i = 0; i < 6; ++i) {
    const pagina::Block& b = page.blocks[i];
    EXPECT_EQ(b.kind, want[i].kind) << i;
    EXPECT_EQ(b.level, want[i].level) << i;
    EXPECT_EQ(TextOf(b), want[i].text) << i;
    if (b.kind != BlockKind::ListItem) continue;
    EXPECT_EQ(b.list.label, want[i].label) << i;
    EXPECT_EQ(b.list.value, want[i].value) << i;
  }
  // The text hangs at 84 (12 from the margin), the label at the margin: a hanging first line.
  EXPECT_FLOAT_EQ(page.blocks[0].indent, 12.0f);
  EXPECT_FLOAT_EQ(page.blocks[0].firstLine, -12.0f);
  EXPECT_FLOAT_EQ(page.blocks[1].indent, 12.0f);  // one line: hangs as its neighbour does
  // Its two lines keep their pitch (13 from top to top), not the 7 from bottom to bottom that
  // would set them over each other.
  EXPECT_FLOAT_EQ(page.blocks[0].lineSpacing, 13.0f);
  EXPECT_EQ(page.blocks[2].list.suffix, u")");
}

TEST(PageBuilder, FixedPitchLinesKeepTheirLinesAndLeadingSpaces) {
  PageFixture f;
  const float advance = 6.0f;  // Courier at 10 pt
  const std::u16string code[] = {u"if (x) {", u"return y;", u"}"};
  const int indent[] = {0, 4, 0};
  for (int k = 0; k < 3; ++k) {
    const float left = 72 + advance * static_cast<float>(indent[k]);
    const float right = left + advance * static_cast<float>(code[k].size());
    stPdfLine* l = f.line(left, 100 + 12 * k, right, 111 + 12 * k);
    f.text(l, left, code[k], "Courier", 10.0)->right = right;
  }
  const pagina::Page page = pagina::buildPage(&f.page, Fonts());
  ASSERT_EQ(page.blocks.size(), 1u);
  const pagina::Block& b = page.blocks[0];
  EXPECT_EQ(b.kind, BlockKind::Preformatted);
  ASSERT_EQ(b.lines.size(), 3u);
  EXPECT_EQ(b.lines[0].leading, 0);
  EXPECT_EQ(b.lines[1].leading, 4);
  EXPECT_EQ(b.lines[2].leading, 0);
}

TEST(PageBuilder, NoPageAndABlankPageGiveNoBlocks) {
  EXPECT_TRUE(pagina::buildPage(nullptr, Fonts()).blocks.empty());
  PageFixture f;
  f.textLine(72, 100, 300, 112, u"   ");
  EXPECT_TRUE(pagina::buildPage(&f.page, Fonts()).blocks.empty());
}

}  // namespace
