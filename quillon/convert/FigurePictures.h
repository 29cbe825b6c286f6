// The page the Word output lays out when the page holds drawings: the drawings found by
// FigureRegions become picture lines, rendered from the PDF at the page's resolution (at least
// 150 dpi, PNG) and standing where the drawing stood, and the text lines inside them (shown in
// the picture) are left out. A page without drawings, or whose drawings cannot be rendered, is
// laid out as it is.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "folium/folium.h"
#include "pagina/FigureRegions.h"

class FigurePictures {
 public:
  // Borrows `doc` and `page` (1-based `pageNumber`) for its own life. `doc` may be null: no
  // drawings are then rendered. May throw std::bad_alloc.
  FigurePictures(vel_IPdfDoc* doc, int pageNumber, stPdfPage& page);
  FigurePictures(const FigurePictures&) = delete;
  FigurePictures& operator=(const FigurePictures&) = delete;

  // The page to lay out: the page itself, or a view of it with the drawings as pictures. Valid as
  // long as this object and the page are.
  stPdfPage* page() { return m_view ? &m_viewPage : &m_page; }
  int pictureCount() const { return static_cast<int>(m_pictures.size()); }
  // The drawings shown as pictures, top to bottom; their `lines` index the page's own ppLines
  // (which this object never reorders): the text that went into each picture.
  const std::vector<page_regions::PageRegion>& figures() const { return m_figures; }

  static constexpr std::int32_t kMinDpi = 150;

 private:
  struct Picture {
    stPdfLine line;
    stPdfItem item;
    stPdfItem* itemPtr;
    std::unique_ptr<std::uint8_t[]> image;  // an stPdfImage and its PNG bytes
  };

  stPdfPage& m_page;
  bool m_view = false;
  stPdfPage m_viewPage{};
  std::vector<stPdfLine*> m_lines;
  std::vector<std::unique_ptr<Picture>> m_pictures;
  std::vector<page_regions::PageRegion> m_figures;
};
