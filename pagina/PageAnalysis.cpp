// The sorts are bubble sorts on purpose: they are stable (equal tops and lefts keep the library's
// order), they work in place in the record's own arrays, and a null entry acts as a barrier no
// pointer crosses, so a page the library delivered with holes keeps the order around each hole.
#include "pagina/PageAnalysis.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <numeric>
#include <utility>

#include "common/saturate.h"
#include "pagina/PageRecordView.h"

LayoutBlock* LayoutBlock::create(std::int32_t capacity, void* (*allocate)(std::size_t)) {
  const std::size_t n = capacity > 0 ? static_cast<std::size_t>(capacity) : 0;
  void* memory = allocate(sizeof(LayoutBlock) + n * sizeof(stPdfLine*));
  if (memory == nullptr) return nullptr;
  auto* block = new (memory) LayoutBlock{};
  block->lines = reinterpret_cast<stPdfLine**>(static_cast<char*>(memory) + sizeof(LayoutBlock));
  for (std::size_t k = 0; k < n; ++k) block->lines[k] = nullptr;
  return block;
}

void LayoutBlockChainDeleter::operator()(LayoutBlock* first) const {
  while (first != nullptr) {
    LayoutBlock* next = first->next;
    first->~LayoutBlock();
    ::operator delete(static_cast<void*>(first));
    first = next;
  }
}

namespace page_analysis {
namespace {

// Repeated passes, each ending where the previous one last swapped; strict "less" only.
template <typename T, typename Key>
void bubbleSort(T** entries, std::int32_t count, Key key) {
  std::int32_t end = count;
  while (end > 1) {
    std::int32_t lastSwap = 0;
    for (std::int32_t i = 1; i < end; ++i) {
      T* a = entries[i - 1];
      T* b = entries[i];
      if (a != nullptr && b != nullptr && key(b) < key(a)) {
        entries[i - 1] = b;
        entries[i] = a;
        lastSwap = i;
      }
    }
    end = lastSwap;
  }
}

using page_record::itemCount;
using page_record::lineCount;

void appendLine(LayoutBlock& block, stPdfLine* line) {
  block.lines[block.lineCount++] = line;
  if (line->bottom > block.bottom) block.bottom = line->bottom;
}

// A run of the page's line array read as one region: [begin, end), the region's edges and its
// text margin (the smallest left of its lines, at most its right).
struct Segment {
  std::int32_t begin;
  std::int32_t end;
  float left;
  float right;
  float margin;
};

bool isLeftToRightLetter(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= 0x00C0 && c <= 0x058F) ||
         (c >= 0x2E80 && c <= 0xD7AF);
}

// Lines are read right to left when most of their letters belong to right-to-left scripts.
bool readsRightToLeft(stPdfLine* const* lines, std::int32_t count) {
  std::int64_t rtl = 0;
  std::int64_t ltr = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    const stPdfLine* line = lines[i];
    if (line == nullptr) continue;
    for (std::int32_t k = 0; k < itemCount(*line); ++k) {
      const stPdfText* text = page_record::textOf(line->ppItems[k]);
      if (text == nullptr) continue;
      for (std::int32_t c = 0; c < text->nChars; ++c) {
        if (isRightToLeft(text->chars[c]))
          ++rtl;
        else if (isLeftToRightLetter(text->chars[c]))
          ++ltr;
      }
    }
  }
  return rtl > ltr;
}

bool readsRightToLeft(const stPdfPage& page) {
  return readsRightToLeft(page.ppLines, lineCount(page));
}

// The mirror of a segment's text margin: the greatest right of its lines, at least its left.
float rightMargin(const stPdfPage& page, std::int32_t begin, std::int32_t end, float left) {
  float margin = left;
  for (std::int32_t i = begin; i < end; ++i) {
    const stPdfLine* line = page.ppLines[i];
    if (line != nullptr && line->right > margin) margin = line->right;
  }
  return margin;
}

}  // namespace

bool isRightToLeft(char16_t c) {
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) ||
         (c >= 0xFE70 && c <= 0xFEFF);
}

void* defaultBlockAllocator(std::size_t size) { return ::operator new(size, std::nothrow); }

float textMargin(const stPdfPage& page) {
  float margin = page.right;
  const std::int32_t n = lineCount(page);
  for (std::int32_t i = 0; i < n; ++i) {
    const stPdfLine* line = page.ppLines[i];
    if (line != nullptr && line->left < margin) margin = line->left;
  }
  return margin;
}

std::vector<page_regions::PageRegion> pageRegions(const stPdfPage& page) {
  using page_regions::LineBox;
  const std::int32_t n = lineCount(page);
  std::vector<LineBox> boxes;
  std::vector<std::int32_t> indexOf;  // box -> line index; null entries have no box
  boxes.reserve(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) {
    const stPdfLine* line = page.ppLines[i];
    if (line == nullptr) continue;
    boxes.push_back({line->left, line->top, line->right, line->bottom, IsBlankLine(line),
                     IsTableStandIn(*line)});
    indexOf.push_back(i);
  }
  std::vector<page_regions::PageRegion> regions = page_regions::splitRegions(
      boxes, page.left, page.right,
      readsRightToLeft(page) ? page_regions::ReadingDirection::RightToLeft
                             : page_regions::ReadingDirection::LeftToRight);
  if (regions.size() == 1) {
    // The whole page, null entries included: they keep their place as barriers of the sort.
    regions[0].lines.resize(static_cast<std::size_t>(n));
    std::iota(regions[0].lines.begin(), regions[0].lines.end(), 0);
    return regions;
  }
  for (page_regions::PageRegion& r : regions) {
    for (std::int32_t& k : r.lines) k = indexOf[static_cast<std::size_t>(k)];
  }
  return regions;
}

LayoutBlockList analysePage(stPdfPage* page, BlockAllocator allocate,
                            std::vector<page_regions::PageRegion>* regionsOut) {
  LayoutBlockList blocks;
  if (page == nullptr) return blocks;
  const std::int32_t n = lineCount(*page);
  std::vector<page_regions::PageRegion> regions = pageRegions(*page);

  // The lines region after region in reading order; on a page of several regions the null
  // entries go to the end, where they separate nothing.
  std::vector<Segment> segments;
  if (regions.size() == 1) {
    segments.push_back({0, n, page->left, page->right, textMargin(*page)});
  } else {
    std::vector<stPdfLine*> ordered;
    ordered.reserve(static_cast<std::size_t>(n));
    for (const page_regions::PageRegion& r : regions) {
      Segment segment{static_cast<std::int32_t>(ordered.size()), 0, r.left, r.right, r.right};
      for (std::int32_t k : r.lines) {
        stPdfLine* line = page->ppLines[k];
        ordered.push_back(line);
        if (line->left < segment.margin) segment.margin = line->left;
      }
      segment.end = static_cast<std::int32_t>(ordered.size());
      segments.push_back(segment);
    }
    std::fill(page->ppLines, page->ppLines + n, nullptr);
    std::copy(ordered.begin(), ordered.end(), page->ppLines);
  }

  LayoutBlock* current = nullptr;
  for (std::size_t s = 0; s < segments.size(); ++s) {
    const Segment& segment = segments[s];
    stPdfLine** lines = page->ppLines + segment.begin;
    const std::int32_t count = segment.end - segment.begin;
    // 1. Lines by top.
    bubbleSort(lines, count, [](const stPdfLine* l) { return l->top; });
    // 2. Group; a block never reaches into the next region.
    LayoutBlock* open = nullptr;
    for (std::int32_t i = 0; i < count; ++i) {
      stPdfLine* line = lines[i];
      if (line == nullptr || IsBlankLine(line)) continue;
      if (open != nullptr && line->top - open->bottom < kBlockGap) {
        appendLine(*open, line);
        continue;
      }
      LayoutBlock* block = LayoutBlock::create(n, allocate);
      if (block == nullptr) continue;  // the line is lost; later lines meet the last block made
      appendLine(*block, line);
      block->region = static_cast<std::int32_t>(s);
      block->left = segment.left;
      block->right = segment.right;
      if (current == nullptr) {
        blocks.reset(block);
      } else {
        current->next = block;
      }
      current = open = block;
    }
  }

  // 4. Numbers of each block, then its items by left. Within a region the space before counts
  // from the block above; the first block of a region counts from the bottom of everything above
  // its band (so each column of a band starts from the same line), and a band at the top of the
  // page has nothing above it.
  float previousBottom = 0.0f;
  float aboveBand = 0.0f;      // greatest bottom of the blocks of the bands above
  float throughBand = 0.0f;    // greatest bottom of the blocks so far
  bool anythingAbove = false;  // some block lies in a band above
  std::int32_t band = -1;
  std::int32_t region = -1;
  for (LayoutBlock* block = blocks.get(); block != nullptr; block = block->next) {
    const std::int32_t blockBand = regions[static_cast<std::size_t>(block->region)].band;
    const bool firstOfRegion = block->region != region;
    if (blockBand != band) {
      anythingAbove = block != blocks.get();
      aboveBand = throughBand;
      band = blockBand;
    }
    region = block->region;
    if (firstOfRegion) previousBottom = aboveBand;
    if (!firstOfRegion || anythingAbove) {
      float top = block->lines[0]->top;
      for (std::int32_t k = 1; k < block->lineCount; ++k) {
        if (block->lines[k]->top < top) top = block->lines[k]->top;
      }
      block->spaceBefore = SaturateCast<std::int32_t>(top - previousBottom);
    }
    previousBottom = block->bottom;
    throughBand = std::max(throughBand, block->bottom);
    const stPdfLine* first = block->lines[0];
    // A right-to-left paragraph starts on the right: its indents count from there.
    block->rightToLeft = readsRightToLeft(block->lines, block->lineCount);
    const Segment& segment = segments[static_cast<std::size_t>(block->region)];
    if (block->lineCount >= 2) {
      const std::int32_t d = SaturateCast<std::int32_t>(
          block->rightToLeft ? block->right - first->right : first->left - block->left);
      block->indent = d >= kIndentStart ? d - kIndentStart : 0;
    } else if (block->rightToLeft) {
      block->offset = SaturateCast<std::int32_t>(
          rightMargin(*page, segment.begin, segment.end, segment.left) - first->right);
    } else if (itemCount(*first) > 0 && first->ppItems[0] != nullptr) {
      block->offset = SaturateCast<std::int32_t>(first->ppItems[0]->left - segment.margin);
    }
    for (std::int32_t k = 0; k < block->lineCount; ++k) {
      stPdfLine* line = block->lines[k];
      bubbleSort(line->ppItems, itemCount(*line), [](const stPdfItem* it) { return it->left; });
    }
  }
  if (regionsOut != nullptr) *regionsOut = std::move(regions);
  return blocks;
}

stPdfPage regionView(const stPdfPage& page, const LayoutBlock& block) {
  stPdfPage view = page;
  view.left = block.left;
  view.right = block.right;
  return view;
}

std::int32_t countBreaks(const LayoutBlock& block, const stPdfPage& page) {
  const stPdfPage view = regionView(page, block);
  std::int32_t breaks = 0;
  for (std::int32_t i = 0; i < block.lineCount - 1; ++i) {
    if (BreaksAfter(block.lines, i, view, directionOf(block))) ++breaks;
  }
  return breaks;
}

}  // namespace page_analysis

bool IsTableStandIn(const stPdfLine& line) {
  if (line.nItems != 1 || line.ppItems == nullptr || line.ppItems[0] == nullptr) return false;
  const stPdfItem& item = *line.ppItems[0];
  return item.type == kPdfItemImage && item.pData != nullptr &&
         static_cast<const stPdfImage*>(item.pData)->nBytes == 0;
}

bool IsBlankLine(const stPdfLine* line) {
  if (line == nullptr) return true;
  for (std::int32_t k = 0; k < page_record::itemCount(*line); ++k) {
    const stPdfItem* item = line->ppItems[k];
    if (item == nullptr) continue;
    if (item->type == kPdfItemImage) return false;
    const stPdfText* text = page_record::textOf(item);
    if (text == nullptr) continue;
    for (std::int32_t c = 0; c < text->nChars; ++c) {
      if (text->chars[c] != u' ') return false;
    }
  }
  return true;
}

bool IsContentsLine(const stPdfLine* line) {
  using page_analysis::kContentsTextMax;
  if (line == nullptr) return false;
  char16_t text[kContentsTextMax + 1];
  std::int32_t length = 0;
  for (std::int32_t k = 0; k < page_record::itemCount(*line); ++k) {
    const stPdfText* t = page_record::textOf(line->ppItems[k]);
    if (t == nullptr || t->nChars <= 0 || t->nChars > kContentsTextMax - length)
      continue;  // would reach 1024
    for (std::int32_t c = 0; c < t->nChars; ++c) text[length++] = t->chars[c];
  }
  if (length <= 3) return false;

  std::int32_t pos = -1;
  for (std::int32_t i = 0; i + 2 < length; ++i) {
    if (text[i] == u'.' && text[i + 1] == u'.' && text[i + 2] == u'.') {
      pos = i;
      break;
    }
  }
  if (pos < 0) return false;
  while (pos < length && (text[pos] == u' ' || text[pos] == u'.')) ++pos;
  if (pos >= length || text[pos] < u'0' || text[pos] > u'9') return false;

  std::int64_t number = 0;  // saturates: an over-long page number still counts as above 0
  for (; pos < length && text[pos] >= u'0' && text[pos] <= u'9'; ++pos) {
    if (number < std::numeric_limits<std::int32_t>::max())
      number = number * 10 + (text[pos] - u'0');
  }
  if (number <= 0) return false;
  while (pos < length && text[pos] == u' ') ++pos;
  return pos == length;
}

page_regions::ReadingDirection directionOf(const LayoutBlock& block) {
  return block.rightToLeft ? page_regions::ReadingDirection::RightToLeft
                           : page_regions::ReadingDirection::LeftToRight;
}

bool BreaksAfter(stPdfLine* const* lines, std::int32_t i, const stPdfPage& page,
                 page_regions::ReadingDirection direction) {
  const stPdfLine* c = lines[i];
  const stPdfLine* n = lines[i + 1];
  if (c == nullptr || n == nullptr) return false;
  if (IsContentsLine(c)) return true;
  if (c->bottom > n->top) return false;
  if (direction == page_regions::ReadingDirection::RightToLeft) {
    return c->left - page.left >= page_analysis::kBreakDistance ||
           page.right - n->right >= page_analysis::kBreakDistance;
  }
  return page.right - c->right >= page_analysis::kBreakDistance ||
         n->left - page.left >= page_analysis::kBreakDistance;
}
