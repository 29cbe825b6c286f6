// Page analysis for the Word convertor: turns one page record into blocks of lines (one paragraph
// each) and decides where line breaks belong. Platform-free; works only on the page record, which
// it reorders in place (line pointers by top, each block's item pointers by left). Nothing is
// carried from one page to the next. All distances are page units (points); "truncated" means the
// float difference converted to int32 toward zero (clamped to the int32 range, NaN as 0).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "folium/folium.h"
#include "pagina/LayoutBlock.h"
#include "pagina/PageRegions.h"

namespace page_analysis {

// Lines whose gap (top minus the block's bottom) is below this join the block.
constexpr float kBlockGap = 10.0f;
// A multi-line block's first line further than this right of the page's left is indented.
constexpr std::int32_t kIndentStart = 100;
// Line ends further than this from the page's right (or starts this far right of its left) break.
constexpr float kBreakDistance = 120.0f;
// Longest joined text of a line examined by IsContentsLine.
constexpr std::int32_t kContentsTextMax = 1023;

// Allocator of block records; the default is the global operator new without exceptions.
using BlockAllocator = void* (*)(std::size_t);
void* defaultBlockAllocator(std::size_t size);

// The regions of `page` in reading order (PageRegions.h), their line indices into page.ppLines as
// it stands. Columns go right to left when most letters of the page are right-to-left. A page
// without columns gives one region with the page's edges holding every entry, null ones included.
std::vector<page_regions::PageRegion> pageRegions(const stPdfPage& page);

// Runs the analysis on `page` (null gives no blocks), region by region: the rules below apply in
// each region with its edges in place of the page's, and no block spans two regions. A block
// that cannot be allocated drops the line that would have started it; grouping goes on with the
// last block that exists. `regions`, when given, receives the regions the blocks' `region`
// indices refer to (their line indices are those of the array before the analysis reordered it).
LayoutBlockList analysePage(stPdfPage* page, BlockAllocator allocate = defaultBlockAllocator,
                            std::vector<page_regions::PageRegion>* regions = nullptr);

// The page as a block's region sees it: the region's left and right in place of the page's.
stPdfPage regionView(const stPdfPage& page, const LayoutBlock& block);

// Hebrew, Arabic, Syriac, Thaana and their presentation forms: letters written right to left.
bool isRightToLeft(char16_t c);

// The page's text margin: the smallest left of its lines (blank ones included), at most its right.
float textMargin(const stPdfPage& page);

// How many lines i (i < lineCount - 1) of the block have BreaksAfter true, within its region.
std::int32_t countBreaks(const LayoutBlock& block, const stPdfPage& page);

}  // namespace page_analysis

// True when the line holds no image item and every character of its text items is U+0020.
bool IsBlankLine(const stPdfLine* line);
// Whether `line` is a table's stand-in: one image item of no bytes (quillon/convert/PageTables.h),
// which the column splitter keeps whole in a column of its own.
bool IsTableStandIn(const stPdfLine& line);
// True for a table-of-contents entry: "... " leader followed by a page number above 0 at the end.
bool IsContentsLine(const stPdfLine* line);
// Whether a line break belongs between lines[i] and lines[i + 1]. Right-to-left lines start at
// the page's right and end towards its left.
bool BreaksAfter(
    stPdfLine* const* lines, std::int32_t i, const stPdfPage& page,
    page_regions::ReadingDirection direction = page_regions::ReadingDirection::LeftToRight);
// The direction of a block's lines.
page_regions::ReadingDirection directionOf(const LayoutBlock& block);
