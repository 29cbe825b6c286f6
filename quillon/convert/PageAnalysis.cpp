// The sorts are bubble sorts on purpose: they are stable (equal tops and lefts keep the library's
// order), they work in place in the record's own arrays, and a null entry acts as a barrier no
// pointer crosses, so a page the library delivered with holes keeps the order around each hole.
#include "quillon/convert/PageAnalysis.h"

#include <cmath>
#include <limits>
#include <new>
#include <utility>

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

std::int32_t lineCount(const stPdfPage& page) {
  return page.ppLines != nullptr && page.nLines > 0 ? page.nLines : 0;
}

std::int32_t itemCount(const stPdfLine& line) {
  return line.ppItems != nullptr && line.nItems > 0 ? line.nItems : 0;
}

void appendLine(LayoutBlock& block, stPdfLine* line) {
  block.lines[block.lineCount++] = line;
  if (line->bottom > block.bottom) block.bottom = line->bottom;
}

}  // namespace

std::int32_t truncateToInt(float value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0f) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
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

LayoutBlockList analysePage(stPdfPage* page, BlockAllocator allocate) {
  LayoutBlockList blocks;
  if (page == nullptr) return blocks;
  const std::int32_t n = lineCount(*page);

  // 1. Lines by top.
  bubbleSort(page->ppLines, n, [](const stPdfLine* l) { return l->top; });

  // 2. Group.
  LayoutBlock* current = nullptr;
  for (std::int32_t i = 0; i < n; ++i) {
    stPdfLine* line = page->ppLines[i];
    if (line == nullptr || IsBlankLine(line)) continue;
    if (current != nullptr && line->top - current->bottom < kBlockGap) {
      appendLine(*current, line);
      continue;
    }
    LayoutBlock* block = LayoutBlock::create(n, allocate);
    if (block == nullptr) continue;  // the line is lost; later lines meet the last block made
    appendLine(*block, line);
    if (current == nullptr) {
      blocks.reset(block);
    } else {
      current->next = block;
    }
    current = block;
  }

  // 3. Text margin.
  const float margin = textMargin(*page);

  // 4. Numbers of each block, then its items by left.
  float previousBottom = 0.0f;
  for (LayoutBlock* block = blocks.get(); block != nullptr; block = block->next) {
    if (block != blocks.get()) {
      float top = block->lines[0]->top;
      for (std::int32_t k = 1; k < block->lineCount; ++k) {
        if (block->lines[k]->top < top) top = block->lines[k]->top;
      }
      block->spaceBefore = truncateToInt(top - previousBottom);
    }
    previousBottom = block->bottom;
    const stPdfLine* first = block->lines[0];
    if (block->lineCount >= 2) {
      const std::int32_t d = truncateToInt(first->left - page->left);
      block->indent = d >= kIndentStart ? d - kIndentStart : 0;
    } else if (itemCount(*first) > 0 && first->ppItems[0] != nullptr) {
      block->offset = truncateToInt(first->ppItems[0]->left - margin);
    }
    for (std::int32_t k = 0; k < block->lineCount; ++k) {
      stPdfLine* line = block->lines[k];
      bubbleSort(line->ppItems, itemCount(*line), [](const stPdfItem* it) { return it->left; });
    }
  }
  return blocks;
}

std::int32_t countBreaks(const LayoutBlock& block, const stPdfPage& page) {
  std::int32_t breaks = 0;
  for (std::int32_t i = 0; i < block.lineCount - 1; ++i) {
    if (BreaksAfter(block.lines, i, page)) ++breaks;
  }
  return breaks;
}

}  // namespace page_analysis

bool IsBlankLine(const stPdfLine* line) {
  if (line == nullptr || line->ppItems == nullptr) return true;
  for (std::int32_t k = 0; k < line->nItems; ++k) {
    const stPdfItem* item = line->ppItems[k];
    if (item == nullptr) continue;
    if (item->type == kPdfItemImage) return false;
    if (item->type != kPdfItemText || item->pData == nullptr) continue;
    const auto* text = static_cast<const stPdfText*>(item->pData);
    for (std::int32_t c = 0; c < text->nChars; ++c) {
      if (text->chars[c] != u' ') return false;
    }
  }
  return true;
}

bool IsContentsLine(const stPdfLine* line) {
  using page_analysis::kContentsTextMax;
  if (line == nullptr || line->ppItems == nullptr) return false;
  char16_t text[kContentsTextMax + 1];
  std::int32_t length = 0;
  for (std::int32_t k = 0; k < line->nItems; ++k) {
    const stPdfItem* item = line->ppItems[k];
    if (item == nullptr || item->type != kPdfItemText || item->pData == nullptr) continue;
    const auto* t = static_cast<const stPdfText*>(item->pData);
    if (t->nChars <= 0 || t->nChars > kContentsTextMax - length) continue;  // would reach 1024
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
    if (number < std::numeric_limits<std::int32_t>::max()) number = number * 10 + (text[pos] - u'0');
  }
  if (number <= 0) return false;
  while (pos < length && text[pos] == u' ') ++pos;
  return pos == length;
}

bool BreaksAfter(stPdfLine* const* lines, std::int32_t i, const stPdfPage& page) {
  const stPdfLine* c = lines[i];
  const stPdfLine* n = lines[i + 1];
  if (c == nullptr || n == nullptr) return false;
  if (IsContentsLine(c)) return true;
  if (c->bottom > n->top) return false;
  return page.right - c->right >= page_analysis::kBreakDistance ||
         n->left - page.left >= page_analysis::kBreakDistance;
}
