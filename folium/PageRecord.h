// The memory behind one loaded page: the stPdfPage handed to callers and everything it points to.
// A page is built from plain layout data (PageLayout), so the record format knows nothing of
// MuPDF; the head carries a tag so that an stPdfPage pointer from a caller can be checked.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "folium/folium.h"

namespace folium {

struct Box {
  float left = 0, top = 0, right = 0, bottom = 0;
  void include(const Box& other);
  bool empty() const { return right <= left && bottom <= top; }
};

// A run of characters sharing font and size.
struct LayoutRun {
  std::string font;  // without the subset prefix, at most 31 bytes
  double size = 0;
  std::uint32_t flags = 0;
  std::uint32_t colour = 0;  // 0x00BBGGRR
  int link = -1;             // index into the page's links while the layout is built, -1: none
  int shade = -1;            // index into the page's paths likewise: the box filled behind it
  std::u16string text;
  Box box;
};

// One visual line: runs of text, or a single image with its encoded bytes.
struct LayoutLine {
  Box box;
  std::vector<LayoutRun> runs;
  bool isImage = false;
  std::int32_t imageWidth = 0;
  std::int32_t imageHeight = 0;
  std::vector<std::uint8_t> imageBytes;
};

// A font of the page that the PDF embeds, with the PANOSE number of its OS/2 table.
struct FontPanose {
  std::string font;  // as the runs name it
  std::array<std::uint8_t, 10> panose{};
};

// A link annotation: out of the document (uri) or to a place inside it (page, y).
struct PageLink {
  Box box;
  std::string uri;  // UTF-8; empty for a link inside the document
  int page = 0;     // 1-based target page, 0: none
  float y = -1;     // the target's top, -1: the page's top
};

struct PageLayout {
  Box bounds;
  std::vector<LayoutLine> lines;
  std::vector<FontPanose> panoses;
  std::vector<stPdfPath> paths;  // where the page draws (PathRecorder)
  std::vector<stPdfRule> rules;  // the straight lines and boxes of its straight paths
  stPdfInk ink{};
  std::vector<PageLink> links;
};

class PageRecord {
 public:
  // Throws std::bad_alloc only. A `packed` record holds its lines in the packed form
  // (PackedLayout.h) and shows none (nLines 0) until unpack().
  PageRecord(const PageLayout& layout, std::int32_t warnings, bool packed = false);
  PageRecord(const PageRecord&) = delete;
  PageRecord& operator=(const PageRecord&) = delete;

  stPdfPage* page() { return &m_head.page; }
  // The record behind a caller's page pointer, or null when it is not one of ours.
  static const PageRecord* fromPage(const stPdfPage* page);
  static PageRecord* fromPage(stPdfPage* page);
  std::int32_t warnings() const { return m_head.warnings; }
  // A packed record: lays its lines out as the caller-visible records (once until pack()).
  // Throws std::bad_alloc only. Nothing for a record that is not packed.
  void unpack();
  // A packed record: frees the records unpack() laid out.
  void pack();
  // The PANOSE number of the font `name`, or null when the page has none for it.
  const std::array<std::uint8_t, 10>* panoseOf(const char* name) const;
  const std::vector<stPdfPath>& paths() const { return m_paths; }
  const std::vector<stPdfRule>& rules() const { return m_rules; }
  const stPdfInk& ink() const { return m_ink; }
  bool isPacked() const { return m_isPacked; }
  const std::vector<stPdfLink>& links() const { return m_links; }

 private:
  struct Head {
    stPdfPage page;
    std::uint32_t tag;
    std::int32_t warnings;
    const PageRecord* owner;
  };
  static constexpr std::uint32_t kTag = 0x50474650;  // "PFGP"

  void layOut(const std::vector<LayoutLine>& lines);

  Head m_head{};
  // One block holds the lines, the items, both pointer arrays and every stPdfText and stPdfImage
  // record: a page costs one allocation instead of one per run, and leaves no gaps between the
  // blocks of its runs for the heap to keep.
  std::unique_ptr<std::byte[]> m_block;
  bool m_isPacked = false;
  std::vector<std::byte> m_packed;
  std::vector<FontPanose> m_panoses;
  std::vector<stPdfPath> m_paths;
  std::vector<stPdfRule> m_rules;
  stPdfInk m_ink{};
  std::vector<std::string> m_linkUris;  // what m_links' addresses point into; never resized
  std::vector<stPdfLink> m_links;
};

}  // namespace folium
