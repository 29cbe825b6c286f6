// Page analysis on hand-built page records: grouping, margins, space before, indent, offset, the
// line tests and the in-place sorts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/saturate.h"
#include "pagina/PageAnalysis.h"
#include "pagina/tests/PageFixture.h"

namespace {

using page_analysis::analysePage;
using page_analysis::countBreaks;

std::vector<const LayoutBlock*> Blocks(const LayoutBlockList& list) {
  std::vector<const LayoutBlock*> out;
  for (const LayoutBlock* b = list.get(); b != nullptr; b = b->next) out.push_back(b);
  return out;
}

TEST(PageAnalysis, GapBelowTenJoinsTheBlockAndTenStartsANewOne) {
  struct Case {
    float gap;
    std::size_t blocks;
  };
  for (const Case c : {Case{9.9f, 1}, Case{10.0f, 2}, Case{-4.0f, 1}, Case{0.0f, 1}}) {
    PageFixture f;
    f.textLine(72, 100, 500, 112, u"first");
    f.textLine(72, 112 + c.gap, 500, 124 + c.gap, u"second");
    const LayoutBlockList blocks = analysePage(&f.page);
    EXPECT_EQ(Blocks(blocks).size(), c.blocks) << "gap " << c.gap;
  }
}

TEST(PageAnalysis, BlankLineIsDroppedAndMeasuredInTheNextSpaceBefore) {
  PageFixture f;
  f.textLine(72, 100, 500, 112, u"above");
  stPdfLine* blank = f.textLine(72, 114, 500, 126, u"   ");
  f.nullItem(blank);
  f.line(72, 127, 500, 128);  // no items at all: blank too
  f.textLine(72, 140.7f, 500, 152, u"below");
  const LayoutBlockList blocks = analysePage(&f.page);
  const auto b = Blocks(blocks);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0]->spaceBefore, 0);
  EXPECT_EQ(b[1]->lineCount, 1);
  EXPECT_EQ(b[1]->spaceBefore, 28);  // 140.7 - 112, truncated
}

TEST(PageAnalysis, PageOfBlankOrNoLinesGivesNoBlocks) {
  PageFixture spaces;
  spaces.textLine(72, 100, 500, 112, u" ");
  spaces.nullLine();
  EXPECT_EQ(analysePage(&spaces.page), nullptr);
  PageFixture empty;
  EXPECT_EQ(analysePage(&empty.page), nullptr);
  EXPECT_EQ(analysePage(nullptr), nullptr);
}

TEST(PageAnalysis, IndentOfMultiLineBlocksCountsFromOneHundred) {
  struct Case {
    float firstLeft;
    int lines;
    int indent;
  };
  for (const Case c :
       {Case{99.5f, 2, 0}, Case{130.7f, 2, 30}, Case{100.0f, 2, 0}, Case{130.7f, 1, 0}}) {
    PageFixture f;
    f.textLine(c.firstLeft, 100, 500, 112, u"first");
    if (c.lines == 2) f.textLine(72, 113, 500, 125, u"second");
    const LayoutBlockList blocks = analysePage(&f.page);
    ASSERT_NE(blocks, nullptr);
    EXPECT_EQ(blocks->indent, c.indent) << c.firstLeft;
  }
}

TEST(PageAnalysis, OffsetUsesTheFirstStoredItemAndMayBeNegative) {
  PageFixture f;
  f.textLine(72, 100, 500, 112, u"sets the margin at 72");
  stPdfLine* lone = f.line(50, 200, 500, 212);
  f.text(lone, 300, u"right");
  f.text(lone, 50, u"left");  // stored second, sorted first
  stPdfLine* negative = f.line(40, 300, 500, 312);
  f.text(negative, 40, u"x");
  const LayoutBlockList blocks = analysePage(&f.page);
  const auto b = Blocks(blocks);
  ASSERT_EQ(b.size(), 3u);
  // The margin is 40 (the smallest left of the page): 300 - 40 before the item sort.
  EXPECT_EQ(b[1]->offset, 260);
  EXPECT_EQ(b[1]->lines[0]->ppItems[0]->left, 50.0f);
  EXPECT_EQ(b[2]->offset, 0);
  EXPECT_EQ(b[0]->offset, 32);
}

TEST(PageAnalysis, LeftOfTheTextMarginGivesNegativeOffsetAndMarginStopsAtPageRight) {
  PageFixture f;
  f.textLine(72, 100, 500, 112, u"margin");
  stPdfLine* l = f.line(72, 200, 500, 212);
  f.text(l, 60.9f, u"hangs out");  // item left of its own line's left
  const LayoutBlockList blocks = analysePage(&f.page);
  EXPECT_EQ(Blocks(blocks)[1]->offset, -11);

  PageFixture off(595.3f);
  off.textLine(700, 100, 800, 112, u"beyond the page");
  EXPECT_FLOAT_EQ(page_analysis::textMargin(off.page), 595.3f);
}

TEST(PageAnalysis, SortsKeepEqualKeysInOrderAndNeverCrossANullEntry) {
  PageFixture f;
  stPdfLine* b = f.textLine(72, 200, 500, 212, u"B");
  stPdfLine* a1 = f.textLine(72, 100, 500, 112, u"A1");
  stPdfLine* a2 = f.textLine(80, 100, 500, 112, u"A2");
  f.nullLine();
  stPdfLine* z = f.textLine(72, 50, 500, 62, u"Z: above all, but behind the hole");
  analysePage(&f.page);
  const std::vector<stPdfLine*> expected{a1, a2, b, nullptr, z};
  EXPECT_EQ(std::vector<stPdfLine*>(f.page.ppLines, f.page.ppLines + 5), expected);

  PageFixture g;
  stPdfLine* l = g.line(72, 100, 500, 112);
  stPdfItem* i3 = g.text(l, 300, u"c");
  stPdfItem* i1 = g.text(l, 100, u"a");
  stPdfItem* i2 = g.text(l, 100, u"b");
  g.nullItem(l);
  stPdfItem* i0 = g.text(l, 10, u"d");
  analysePage(&g.page);
  const std::vector<stPdfItem*> items{i1, i2, i3, nullptr, i0};
  EXPECT_EQ(std::vector<stPdfItem*>(l->ppItems, l->ppItems + 5), items);
}

TEST(PageAnalysis, BlockThatCannotBeAllocatedDropsItsLineOnly) {
  static int calls;
  calls = 0;
  auto failSecond = [](std::size_t size) -> void* {
    return ++calls == 2 ? nullptr : page_analysis::defaultBlockAllocator(size);
  };
  PageFixture f;
  f.textLine(72, 0, 500, 10, u"first block");
  f.textLine(72, 100, 500, 110, u"lost");
  f.textLine(72, 105, 500, 115, u"compared with the first block");
  const LayoutBlockList blocks = analysePage(&f.page, failSecond);
  const auto b = Blocks(blocks);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[1]->lineCount, 1);
  EXPECT_EQ(b[1]->spaceBefore, 95);
}

TEST(PageAnalysis, HugeAndInvalidCoordinatesTruncateWithoutOverflow) {
  PageFixture f;
  f.textLine(-3e30f, 100, 500, 112, u"far left");
  f.textLine(72, 3e30f, 500, 3e30f, u"far down");
  const LayoutBlockList blocks = analysePage(&f.page);
  const auto b = Blocks(blocks);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[1]->spaceBefore, 2147483647);
  EXPECT_EQ(SaturateCast<std::int32_t>(std::nanf("")), 0);
  EXPECT_EQ(SaturateCast<std::int32_t>(-7.9f), -7);
}

// A two-column page of 595.3 x 841.9: `rows` lines of running text in each column (72-290 and
// 306-524), 12 apart, so each column is one block; the right column's lines follow the left's in
// the record, as a library reading the content stream row by row would not give them.
struct TwoColumns {
  explicit TwoColumns(int rows, float top = 100) {
    for (int k = 0; k < rows; ++k) {
      left.push_back(f.textLine(72, top + 12 * k, 290, top + 12 * k + 10, u"left"));
      right.push_back(f.textLine(306, top + 12 * k, 524, top + 12 * k + 10, u"right"));
    }
  }
  PageFixture f;
  std::vector<stPdfLine*> left;
  std::vector<stPdfLine*> right;
};

TEST(PageAnalysis, ColumnsAreReadOneAfterTheOtherWithTheirOwnEdges) {
  TwoColumns page(6);
  std::vector<page_regions::PageRegion> regions;
  const LayoutBlockList blocks =
      analysePage(&page.f.page, page_analysis::defaultBlockAllocator, &regions);
  const auto b = Blocks(blocks);
  ASSERT_EQ(regions.size(), 2u);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(std::vector<stPdfLine*>(b[0]->lines, b[0]->lines + b[0]->lineCount), page.left);
  EXPECT_EQ(std::vector<stPdfLine*>(b[1]->lines, b[1]->lines + b[1]->lineCount), page.right);
  // Against the page's edges every line would end 305 before its right and break, and the right
  // column would start 306 in: an indent of 206.
  for (const LayoutBlock* block : b) {
    EXPECT_EQ(countBreaks(*block, page.f.page), 0);
    EXPECT_EQ(block->indent, 0);
    EXPECT_EQ(block->spaceBefore, 0);  // both columns start the page
  }
  EXPECT_EQ(b[1]->region, 1);
  EXPECT_FLOAT_EQ(b[1]->left, 306);
  EXPECT_FLOAT_EQ(b[1]->right, 524);
  // The record's array now holds the lines in reading order.
  std::vector<stPdfLine*> order = page.left;
  order.insert(order.end(), page.right.begin(), page.right.end());
  EXPECT_EQ(std::vector<stPdfLine*>(page.f.page.ppLines, page.f.page.ppLines + 12), order);
}

TEST(PageAnalysis, ColumnsUnderATitleCountTheirSpaceFromTheTitleAndTheirMarginFromThemselves) {
  TwoColumns page(6, 200);
  page.f.textLine(150, 100, 450, 120, u"A title across the gutter");
  stPdfLine* note = page.f.line(330, 290, 400, 300);  // one line of the right column, 26 in
  page.f.text(note, 332, u"note");
  const LayoutBlockList blocks = analysePage(&page.f.page);
  const auto b = Blocks(blocks);
  ASSERT_EQ(b.size(), 4u);
  EXPECT_EQ(b[0]->spaceBefore, 0);
  EXPECT_EQ(b[1]->spaceBefore, 80);  // 200 - the title's bottom
  EXPECT_EQ(b[2]->spaceBefore, 80);  // the right column starts level with the left one
  EXPECT_EQ(b[3]->spaceBefore, 20);  // 290 - the right column's block above it
  EXPECT_EQ(b[3]->offset, 26);       // 332 - 306, the column's own margin
}

TEST(PageAnalysis, RightToLeftPageTakesItsRightColumnFirst) {
  // Most letters Arabic: right column first. A few Arabic words on a Latin page change nothing.
  struct Case {
    std::u16string text;
    bool rightFirst;
  };
  for (const Case& c : {Case{u"\u0627\u0644\u0639\u0631\u0628\u064A\u0629 abc", true},
                        Case{u"Latin text \u0627\u0644", false}}) {
    PageFixture f;
    std::vector<stPdfLine*> left;
    std::vector<stPdfLine*> right;
    for (int k = 0; k < 5; ++k) {
      left.push_back(f.textLine(72, 100 + 12 * k, 290, 110 + 12 * k, c.text));
      right.push_back(f.textLine(306, 100 + 12 * k, 524, 110 + 12 * k, c.text));
    }
    const LayoutBlockList blocks = analysePage(&f.page);
    const auto b = Blocks(blocks);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(std::vector<stPdfLine*>(b[0]->lines, b[0]->lines + b[0]->lineCount),
              c.rightFirst ? right : left);
  }
}

TEST(PageAnalysis, NullEntriesOfAColumnPageLoseNoLine) {
  TwoColumns page(5);
  page.f.nullLine();
  const LayoutBlockList blocks = analysePage(&page.f.page);
  const auto b = Blocks(blocks);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0]->lineCount + b[1]->lineCount, 10);
  EXPECT_EQ(page.f.page.ppLines[10], nullptr);
}

stPdfLine* ContentsLine(PageFixture& f, std::vector<std::u16string> items) {
  stPdfLine* l = f.line(72, 100, 500, 112);
  float left = 72;
  for (auto& s : items) {
    f.text(l, left, s);
    left += 10;
  }
  return l;
}

TEST(LineTests, ContentsLineNeedsLeaderAndPositivePageNumberAtTheEnd) {
  struct Case {
    std::vector<std::u16string> items;
    bool contents;
  };
  const std::u16string a1016(1016, u'a');
  const std::u16string a1019(1019, u'a');
  const std::u16string a1020(1020, u'a');
  const Case cases[] = {
      {{u"Chapter 1 ........ 12"}, true},
      {{u"Chapter 1 ... 7   "}, true},
      {{u"Chapter 1 ", u". . ... 007"}, true},
      {{u"Chapter 1 ...... 0"}, false},
      {{u"Introduction ... page 3"}, false},
      {{u"1 ... 12 and more"}, false},
      {{u"... "}, false},
      {{u"..9"}, false},
      {{u"...9"}, true},
      {{u"Chapter .. 12"}, false},
      {{u"Chapter ... 99999999999999"}, true},
      // Joined text stops before 1024 characters; a later, shorter item may still be taken.
      {{a1019, u"...4"}, true},
      {{a1020, u"...4"}, false},
      {{a1016, u"....... 12", u"... 7"}, true},
      {{a1016, u"....... 12"}, false},
  };
  for (const Case& c : cases) {
    PageFixture f;
    EXPECT_EQ(IsContentsLine(ContentsLine(f, c.items)), c.contents)
        << std::string(c.items.back().begin(), c.items.back().end());
  }
}

TEST(LineTests, BlankLineIsSpacesOnlyAndAnImageIsNeverBlank) {
  PageFixture f;
  stPdfLine* spaces = f.line(0, 0, 10, 10);
  f.text(spaces, 0, u"  ");
  f.item(spaces, kPdfItemText, 0, nullptr);  // text item without data counts for nothing
  f.item(spaces, 7, 0, nullptr);             // neither does an unknown type
  EXPECT_TRUE(IsBlankLine(spaces));
  stPdfLine* tab = f.line(0, 0, 10, 10);
  f.text(tab, 0, u" \t");
  EXPECT_FALSE(IsBlankLine(tab));
  stPdfLine* picture = f.line(0, 0, 10, 10);
  f.item(picture, kPdfItemImage, 0, nullptr);
  EXPECT_FALSE(IsBlankLine(picture));
}

TEST(LineTests, BreaksAfterShortLinesIndentedNextLinesAndContentsLines) {
  struct Case {
    const char* what;
    float cRight, cBottom, nLeft, nTop;
    std::u16string cText;
    bool breaks;
  };
  // Page right 595.3, left 0.
  const Case cases[] = {
      {"full-width running text", 500, 112, 72, 114, u"text", false},
      {"c ends 120.05 before the right", 475.25f, 112, 72, 114, u"text", true},
      {"c ends 119.9 before the right", 475.4f, 112, 72, 114, u"text", false},
      {"n starts 120 right", 500, 112, 120, 114, u"text", true},
      {"overlap beats a short line", 300, 115, 72, 114, u"text", false},
      {"contents line beats overlap", 500, 115, 72, 114, u"Intro ... 3", true},
  };
  for (const Case& c : cases) {
    PageFixture f;
    f.textLine(72, 100, c.cRight, c.cBottom, c.cText);
    f.textLine(c.nLeft, c.nTop, 500, c.nTop + 12, u"next");
    EXPECT_EQ(BreaksAfter(f.page.ppLines, 0, f.page), c.breaks) << c.what;
  }
  PageFixture f;
  f.textLine(72, 100, 100, 112, u"short");
  f.nullLine();
  EXPECT_FALSE(BreaksAfter(f.page.ppLines, 0, f.page));
}

TEST(LineTests, BreakCountOfABlock) {
  PageFixture f;
  f.textLine(72, 100, 300, 112, u"short line");     // break
  f.textLine(72, 113, 580, 125, u"full line");      // no break
  f.textLine(72, 126, 580, 138, u"Part 2 ... 14");  // break
  f.textLine(72, 139, 580, 151, u"last");
  const LayoutBlockList blocks = analysePage(&f.page);
  ASSERT_NE(blocks, nullptr);
  ASSERT_EQ(blocks->lineCount, 4);
  EXPECT_EQ(countBreaks(*blocks, f.page), 2);
}

}  // namespace
