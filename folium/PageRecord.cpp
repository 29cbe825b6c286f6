// Lays a PageLayout out as the caller-visible records. Every array is sized before any pointer
// into it is taken, so no pointer is invalidated by a later growth.
#include "folium/PageRecord.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "folium/PackedLayout.h"

namespace folium {

// Grows this box to the union of both. An empty box takes over the other whole: a default box is
// all zeros, and taking minima from it would stretch the result to the origin. empty() needs both
// extents gone, so a rule of zero height still counts.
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

// Every record holds at most doubles and pointers.
constexpr std::size_t kAlign = alignof(double) > alignof(void*) ? alignof(double) : alignof(void*);

// Rounds up to a multiple of kAlign: with 8, 13 gives 20 / 8 * 8 = 16, while 0 and 16 stay as they
// are.
constexpr std::size_t aligned(std::size_t n) { return (n + kAlign - 1) / kAlign * kAlign; }

std::size_t textRecordSize(const LayoutRun& run) {
  return std::max(sizeof(stPdfText),
                  offsetof(stPdfText, chars) + run.text.size() * sizeof(char16_t));
}

std::size_t imageRecordSize(const LayoutLine& line) {
  return std::max(sizeof(stPdfImage), offsetof(stPdfImage, bytes) + line.imageBytes.size());
}

// Hands out consecutive aligned pieces of the page's block.
class Carver {
 public:
  explicit Carver(std::byte* block) : m_next(block) {}
  template <typename T>
  T* take(std::size_t count, std::size_t bytes = 0) {
    auto* piece = reinterpret_cast<T*>(m_next);
    // Nothing checks the block's end, so the pieces taken must add up to the total layOut
    // computed, with the same rounding. A nonzero byte count replaces count * sizeof(T), for
    // records of varying length.
    m_next += aligned(bytes != 0 ? bytes : count * sizeof(T));
    return piece;
  }

 private:
  std::byte* m_next;
};

}  // namespace

PageRecord::PageRecord(const PageLayout& layout, std::int32_t warnings, bool packed)
    : m_isPacked(packed),
      m_panoses(layout.panoses),
      m_paths(layout.paths),
      m_rules(layout.rules),
      m_ink(layout.ink) {
  m_head.page = stPdfPage{
      layout.bounds.left, layout.bounds.top, layout.bounds.right, layout.bounds.bottom, 0, nullptr};
  m_head.tag = kTag;
  m_head.warnings = warnings;
  m_head.owner = this;
  m_linkUris.reserve(layout.links.size());
  m_links.reserve(layout.links.size());
  for (const PageLink& link : layout.links) {
    stPdfLink out{link.box.left, link.box.top, link.box.right, link.box.bottom,
                  nullptr,       link.page,    link.y};
    if (!link.uri.empty()) out.pszUri = m_linkUris.emplace_back(link.uri).c_str();
    m_links.push_back(out);
  }
  if (packed) {
    m_packed = packLines(layout.lines);
  } else {
    layOut(layout.lines);
  }
}

void PageRecord::unpack() {
  // A non-null block marks the lines as laid out, even for a page without lines, since a
  // zero-length array still gets a non-null pointer.
  if (!m_isPacked || m_block != nullptr) return;
  layOut(unpackLines(m_packed));
}

void PageRecord::pack() {
  if (!m_isPacked) return;
  // The head lets go of the lines before the block is freed; pointers a caller kept into them are
  // dead afterwards. m_packed stays, so unpack() can lay them out again.
  m_head.page.nLines = 0;
  m_head.page.ppLines = nullptr;
  m_block.reset();
}

void PageRecord::layOut(const std::vector<LayoutLine>& layoutLines) {
  static_assert(alignof(stPdfText) <= kAlign && alignof(stPdfImage) <= kAlign &&
                alignof(stPdfLine) <= kAlign);
  const std::size_t lineCount = layoutLines.size();
  std::size_t itemCount = 0;
  std::size_t recordBytes = 0;
  for (const LayoutLine& line : layoutLines) {
    if (line.isImage) {
      ++itemCount;
      recordBytes += aligned(imageRecordSize(line));
      continue;
    }
    itemCount += line.runs.size();
    for (const LayoutRun& run : line.runs) recordBytes += aligned(textRecordSize(run));
  }
  const std::size_t total = aligned(lineCount * sizeof(stPdfLine)) +
                            aligned(lineCount * sizeof(stPdfLine*)) +
                            aligned(itemCount * sizeof(stPdfItem)) +
                            aligned(itemCount * sizeof(stPdfItem*)) + recordBytes;
  // Zeroed: the fixed fields of every record, the gaps of alignment and the font names' tails.
  auto block = std::make_unique<std::byte[]>(total);
  Carver carver(block.get());
  auto* lines = carver.take<stPdfLine>(lineCount);
  auto* linePtrs = carver.take<stPdfLine*>(lineCount);
  auto* items = carver.take<stPdfItem>(itemCount);
  auto* itemPtrs = carver.take<stPdfItem*>(itemCount);

  std::size_t item = 0;
  for (std::size_t i = 0; i < lineCount; ++i) {
    const LayoutLine& src = layoutLines[i];
    stPdfLine& line = lines[i];
    line = stPdfLine{src.box.left, src.box.top, src.box.right, src.box.bottom, 0, itemPtrs + item};
    linePtrs[i] = &line;
    if (src.isImage) {
      auto* image = carver.take<stPdfImage>(1, imageRecordSize(src));
      image->width = src.imageWidth;
      image->height = src.imageHeight;
      image->nBytes = static_cast<std::int32_t>(src.imageBytes.size());
      if (!src.imageBytes.empty()) {
        std::memcpy(reinterpret_cast<std::byte*>(image) + offsetof(stPdfImage, bytes),
                    src.imageBytes.data(), src.imageBytes.size());
      }
      items[item] =
          stPdfItem{kPdfItemImage, src.box.left, src.box.top, src.box.right, src.box.bottom, image};
      itemPtrs[item] = &items[item];
      ++item;
      line.nItems = 1;
      continue;
    }
    for (const LayoutRun& run : src.runs) {
      auto* text = carver.take<stPdfText>(1, textRecordSize(run));
      std::memcpy(text->szFont, run.font.data(), std::min<std::size_t>(run.font.size(), 31));
      text->dSize = run.size;
      text->nFlags = run.flags;
      text->nColour = run.colour;
      text->nChars = static_cast<std::int32_t>(run.text.size());
      if (!run.text.empty()) {
        std::memcpy(reinterpret_cast<std::byte*>(text) + offsetof(stPdfText, chars),
                    run.text.data(), run.text.size() * sizeof(char16_t));
      }
      items[item] =
          stPdfItem{kPdfItemText, run.box.left, run.box.top, run.box.right, run.box.bottom, text};
      itemPtrs[item] = &items[item];
      ++item;
      ++line.nItems;
    }
  }

  m_block = std::move(block);
  m_head.page.nLines = static_cast<std::int32_t>(lineCount);
  m_head.page.ppLines = lineCount == 0 ? nullptr : linePtrs;
}

// Matches the whole name exactly, and the first entry wins. The result points into m_panoses and
// lives as long as the record.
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

PageRecord* PageRecord::fromPage(stPdfPage* page) {
  // Only the record itself hands out its page, and it is not const.
  return const_cast<PageRecord*>(fromPage(static_cast<const stPdfPage*>(page)));
}

}  // namespace folium
