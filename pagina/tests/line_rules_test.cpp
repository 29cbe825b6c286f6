// The line rules as tables of cases on bare lines: ragged lines against paragraph ends, headings
// against bold body lines, bullets and labels, and the document's heading ranks.
#include <gtest/gtest.h>

#include <string>

#include "pagina/DocumentFonts.h"
#include "pagina/LineRules.h"

namespace {

using pagina::endsParagraph;
using pagina::Frame;
using pagina::LineFacts;
using pagina::ListLabel;
using pagina::matchLabel;

// A 10 pt line from `left` to `right` whose baseline (bottom) is `bottom`.
LineFacts Line(float left, float right, float bottom, float firstWord = 20, float size = 10,
               bool bold = false) {
  LineFacts f;
  f.left = left;
  f.right = right;
  f.top = bottom - size;
  f.bottom = bottom;
  f.size = size;
  f.bold = bold;
  f.firstWord = firstWord;
  f.text = u"words";
  return f;
}

TEST(LineRules, RaggedLinesJoinAndLinesThatStopShortEndTheParagraph) {
  const Frame frame{72, 523, 12};
  struct Case {
    const char* what;
    LineFacts line;
    LineFacts next;
    bool ends;
  };
  const Case cases[] = {
      {"full line, next flush left", Line(72, 523, 100), Line(72, 500, 112), false},
      {"ragged: next word would not fit in the 30 left", Line(72, 493, 100), Line(72, 500, 112, 35),
       false},
      {"short: 30 left holds a 20-wide word", Line(72, 493, 100), Line(72, 500, 112, 20), true},
      {"half line ends the paragraph", Line(72, 300, 100), Line(72, 500, 112), true},
      {"next starts with a first-line indent", Line(72, 523, 100), Line(90, 523, 112), true},
      {"indented first line, flush second", Line(90, 523, 100), Line(72, 523, 112), false},
      {"larger gap than the block's pitch", Line(72, 523, 100), Line(72, 523, 118), true},
      {"gap within the pitch's slack", Line(72, 523, 100), Line(72, 523, 114), false},
      {"size changes", Line(72, 523, 100), Line(72, 523, 112, 20, 12), true},
      {"bold line above regular", Line(72, 523, 100, 20, 10, true), Line(72, 523, 112), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(endsParagraph(c.line, c.next, frame), c.ends) << c.what;
  }
}

TEST(LineRules, BulletsAndLabelsWithTheirKindValueAndLength) {
  struct Case {
    std::u16string text;
    std::int32_t length;  // 0: no label
    ListLabel label;
    std::int32_t value;
  };
  const Case cases[] = {
      {u"\u2022 First point", 2, ListLabel::Bullet, 0},
      {u"\u25E6  nested", 3, ListLabel::Bullet, 0},
      {u"\u2013 dash item", 2, ListLabel::Bullet, 0},
      {u"* star", 2, ListLabel::Bullet, 0},
      {u"\u2022", 1, ListLabel::Bullet, 0},  // the bullet drawn apart from its text
      {u"1. One", 3, ListLabel::Decimal, 1},
      {u"12) Twelve", 4, ListLabel::Decimal, 12},
      {u"a. apple", 3, ListLabel::LowerLetter, 1},
      {u"C) third", 3, ListLabel::UpperLetter, 3},
      {u"(iv) four", 5, ListLabel::LowerRoman, 4},
      {u"ix. nine", 4, ListLabel::LowerRoman, 9},
      {u"IV. Four", 4, ListLabel::UpperRoman, 4},
      {u"i. one", 3, ListLabel::LowerRoman, 1},
      {u"1.5 Background", 0, ListLabel::Bullet, 0},
      {u"2010. A year", 0, ListLabel::Bullet, 0},
      {u"Word. Next", 0, ListLabel::Bullet, 0},
      {u"e.g. this", 0, ListLabel::Bullet, 0},
      {u"- 5 degrees", 0, ListLabel::Bullet, 0},
      {u"\u2022word", 0, ListLabel::Bullet, 0},
      {u"", 0, ListLabel::Bullet, 0},
  };
  for (const Case& c : cases) {
    const pagina::LabelMatch m = matchLabel(c.text);
    EXPECT_EQ(m.length, c.length) << std::string(c.text.begin(), c.text.end());
    if (c.length == 0) continue;
    EXPECT_EQ(m.mark.label, c.label) << std::string(c.text.begin(), c.text.end());
    EXPECT_EQ(m.mark.value, c.value) << std::string(c.text.begin(), c.text.end());
  }
  EXPECT_EQ(matchLabel(u"(iv) four").mark.prefix, u"(");
  EXPECT_EQ(matchLabel(u"(iv) four").mark.suffix, u")");
  EXPECT_EQ(matchLabel(u"3. x").mark.suffix, u".");
}

TEST(DocumentFonts, HeadingLevelsRankLargerAndBolderShortStylesAndNeverTheBody) {
  pagina::DocumentFonts fonts;
  for (int i = 0; i < 400; ++i) fonts.addLine(10.0f, false, 90);  // body
  for (int i = 0; i < 40; ++i) fonts.addLine(10.02f, true, 85);  // bold body paragraphs: long lines
  for (int i = 0; i < 30; ++i) fonts.addLine(8.0f, false, 60);   // footnotes
  fonts.addLine(20.0f, true, 30);                                // title
  for (int i = 0; i < 12; ++i) fonts.addLine(14.0f, true, 20);   // sections
  for (int i = 0; i < 25; ++i) fonts.addLine(12.0f, false, 25);  // subsections
  for (int i = 0; i < 30; ++i) fonts.addLine(16.0f, false, 95);  // a large-print passage
  fonts.finish();
  EXPECT_FLOAT_EQ(fonts.bodySize(), 10.0f);
  EXPECT_FALSE(fonts.bodyBold());
  EXPECT_EQ(fonts.headingLevel(20.1f, true), 1);
  EXPECT_EQ(fonts.headingLevel(14.0f, true), 2);
  EXPECT_EQ(fonts.headingLevel(12.0f, false), 3);
  EXPECT_EQ(fonts.headingLevel(10.0f, false), 0);
  EXPECT_EQ(fonts.headingLevel(8.0f, false), 0);
  EXPECT_EQ(fonts.headingLevel(16.0f, false), 0);  // long lines: body text, however large
  EXPECT_EQ(fonts.headingLevel(10.0f, true), 0);   // bold paragraphs of long lines are body text

  pagina::DocumentFonts paper;  // run-in bold section titles at the body's size
  for (int i = 0; i < 400; ++i) paper.addLine(10.0f, false, 90);
  for (int i = 0; i < 10; ++i) paper.addLine(10.0f, true, 18);
  paper.addLine(18.0f, false, 40);
  paper.finish();
  EXPECT_EQ(paper.headingLevel(18.0f, false), 1);
  EXPECT_EQ(paper.headingLevel(10.0f, true), 2);
}

TEST(DocumentFonts, ADocumentWithoutTextHasNoHeadings) {
  pagina::DocumentFonts fonts;
  fonts.finish();
  EXPECT_EQ(fonts.headingLevel(12.0f, true), 0);
}

}  // namespace
