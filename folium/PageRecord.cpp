// Lays a PageLayout out as the caller-visible records. Every array is sized before any pointer
// into it is taken, so no pointer is invalidated by a later growth.
#include "folium/PageRecord.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace folium {

void Box::include(const Box& other) {
  if (other.empty()) return;
  if (empty()) {
    *this = other;
    return;
  }
  left = std::min(left, other.left);
  top = std::min(top, other.top);
  right = std::max(right, other.right);
  bottom = std::max(bottom, other.bottom);
}

namespace {

// A record followed by its payload: the record's own bytes are zeroed, the payload is written
// in full by the caller.
template <typename Record>
std::unique_ptr<std::uint8_t[]> zeroedBlob(std::size_t size) {
  size = std::max(size, sizeof(Record));
  auto blob = std::make_unique_for_overwrite<std::uint8_t[]>(size);
  std::memset(blob.get(), 0, sizeof(Record));
  return blob;
}

}  // namespace

PageRecord::PageRecord(const PageLayout& layout, std::int32_t warnings)
    : m_head(std::make_unique<Head>()), m_panoses(layout.panoses), m_paths(layout.paths) {
  std::size_t itemCount = 0;
  for (const LayoutLine& line : layout.lines) itemCount += line.isImage ? 1 : line.runs.size();
  m_lines.resize(layout.lines.size());
  m_linePtrs.resize(layout.lines.size());
  m_items.resize(itemCount);
  m_itemPtrs.resize(itemCount);
  m_blobs.reserve(itemCount);

  std::size_t item = 0;
  for (std::size_t i = 0; i < layout.lines.size(); ++i) {
    const LayoutLine& src = layout.lines[i];
    stPdfLine& line = m_lines[i];
    line = stPdfLine{src.box.left, src.box.top, src.box.right, src.box.bottom, 0,
                     m_itemPtrs.data() + item};
    if (src.isImage) {
      const std::size_t size = offsetof(stPdfImage, bytes) + src.imageBytes.size();
      auto blob = zeroedBlob<stPdfImage>(size);
      auto* image = reinterpret_cast<stPdfImage*>(blob.get());
      image->width = src.imageWidth;
      image->height = src.imageHeight;
      image->nBytes = static_cast<std::int32_t>(src.imageBytes.size());
      if (!src.imageBytes.empty()) {
        std::memcpy(blob.get() + offsetof(stPdfImage, bytes), src.imageBytes.data(),
                    src.imageBytes.size());
      }
      m_items[item] = stPdfItem{kPdfItemImage, src.box.left, src.box.top, src.box.right,
                                src.box.bottom, image};
      m_itemPtrs[item] = &m_items[item];
      m_blobs.push_back(std::move(blob));
      ++item;
      line.nItems = 1;
      continue;
    }
    for (const LayoutRun& run : src.runs) {
      const std::size_t size = offsetof(stPdfText, chars) + run.text.size() * sizeof(char16_t);
      auto blob = zeroedBlob<stPdfText>(size);
      auto* text = reinterpret_cast<stPdfText*>(blob.get());
      std::memcpy(text->szFont, run.font.data(), std::min<std::size_t>(run.font.size(), 31));
      text->dSize = run.size;
      text->nFlags = run.flags;
      text->nChars = static_cast<std::int32_t>(run.text.size());
      if (!run.text.empty()) {
        std::memcpy(blob.get() + offsetof(stPdfText, chars), run.text.data(),
                    run.text.size() * sizeof(char16_t));
      }
      m_items[item] = stPdfItem{kPdfItemText, run.box.left, run.box.top, run.box.right,
                                run.box.bottom, text};
      m_itemPtrs[item] = &m_items[item];
      m_blobs.push_back(std::move(blob));
      ++item;
      ++line.nItems;
    }
  }
  for (std::size_t i = 0; i < m_lines.size(); ++i) m_linePtrs[i] = &m_lines[i];

  Head& head = *m_head;
  head.page = stPdfPage{layout.bounds.left, layout.bounds.top, layout.bounds.right,
                        layout.bounds.bottom, static_cast<std::int32_t>(m_lines.size()),
                        m_lines.empty() ? nullptr : m_linePtrs.data()};
  head.tag = kTag;
  head.warnings = warnings;
  head.owner = this;
}

const std::array<std::uint8_t, 10>* PageRecord::panoseOf(const char* name) const {
  if (name == nullptr) return nullptr;
  for (const FontPanose& f : m_panoses) {
    if (f.font == name) return &f.panose;
  }
  return nullptr;
}

const PageRecord* PageRecord::fromPage(const stPdfPage* page) {
  if (page == nullptr) return nullptr;
  // stPdfPage is the first member of the standard-layout Head.
  const auto* head = reinterpret_cast<const Head*>(page);
  return head->tag == kTag ? head->owner : nullptr;
}

}  // namespace folium
