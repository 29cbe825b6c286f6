// LayoutBlock: a group of lines of one page that becomes one Word paragraph, with the numbers that
// shape it. Blocks form a singly linked list in page order; the list owns its blocks.
#pragma once

#include <cstdint>
#include <memory>

#include "folium/folium.h"

struct LayoutBlock {
  std::int32_t spaceBefore;  // page units from the previous block's bottom; 0 for the first block
  // Both measured from the right instead (page or region right, the region's rightmost line end)
  // when the block reads right to left.
  std::int32_t indent;  // blocks of 2+ lines: first line's distance from page left, less 100
  std::int32_t offset;  // 1-line blocks: first item's distance from the text margin (may be < 0)
  LayoutBlock* next;    // owned by the list
  std::int32_t lineCount;
  stPdfLine** lines;  // top to bottom; room for as many lines as the page has
  float bottom;       // greatest bottom among the lines, at least 0
  // The region the block lies in (PageRegions.h), whose edges stand in for the page's in the
  // block's indent, breaks and lead-in: the page's own edges unless the block is in a column.
  std::int32_t region;
  float left;
  float right;
  // Most of its letters belong to right-to-left scripts (Hebrew, Arabic and their neighbours).
  bool rightToLeft;

  // One allocation holding the record and room for `capacity` line pointers, all fields 0.
  // Null when memory cannot be obtained from `allocate`.
  static LayoutBlock* create(std::int32_t capacity, void* (*allocate)(std::size_t));
};

// Frees a whole chain of blocks starting at the given one.
struct LayoutBlockChainDeleter {
  void operator()(LayoutBlock* first) const;
};

using LayoutBlockList = std::unique_ptr<LayoutBlock, LayoutBlockChainDeleter>;
