// A drawing that cannot be rendered keeps its text lines: nothing of the page is lost for it.
#include "quillon/convert/FigurePictures.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "pagina/PageAnalysis.h"

namespace {

// Hands the buffer from RenderPageArea back through FreePageArea on each way out of a loop pass, a
// throwing allocation included.
struct PngDeleter {
  void operator()(std::uint8_t* p) const { FreePageArea(p); }
};

// Copies the page's drawn paths into the form findFigures takes. A null array or a count of zero
// or less gives an empty vector; the count is clamped before the cast because a negative one would
// become a huge reserve.
std::vector<figure_regions::PathBox> pathsOf(const stPdfPage& page) {
  std::int32_t count = 0;
  const stPdfPath* paths = GetPagePaths(&page, &count);
  std::vector<figure_regions::PathBox> out;
  out.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (std::int32_t i = 0; paths != nullptr && i < count; ++i) {
    const stPdfPath& p = paths[i];
    figure_regions::PathBox box;
    box.box = page_regions::LineBox{p.left, p.top, p.right, p.bottom, false};
    box.fill = (p.nKind & kPdfPathFill) != 0;
    box.straight = (p.nKind & kPdfPathStraight) != 0;
    box.invisibleText = (p.nKind & kPdfPathInvisibleText) != 0;
    out.push_back(box);
  }
  return out;
}

}  // namespace

FigurePictures::FigurePictures(vel_IPdfDoc* doc, int pageNumber, stPdfPage& page) : m_page(page) {
  if (doc == nullptr || page.ppLines == nullptr || page.nLines < 0) return;
  std::vector<figure_regions::PathBox> paths = pathsOf(page);
  if (paths.empty()) return;
  std::vector<page_regions::LineBox> boxes;
  std::vector<std::int32_t> indexOf;  // box -> entry of page.ppLines
  for (std::int32_t i = 0; i < page.nLines; ++i) {
    const stPdfLine* line = page.ppLines[i];
    if (line == nullptr) continue;
    const page_regions::LineBox box{line->left, line->top, line->right, line->bottom,
                                    IsBlankLine(line)};
    boxes.push_back(box);
    indexOf.push_back(i);
    // A picture standing in a drawing (a chart's bars drawn as images) joins it as its plain
    // boxes do; alone it stays the image it is.
    if (line->nItems == 1 && line->ppItems != nullptr && line->ppItems[0] != nullptr &&
        line->ppItems[0]->type == kPdfItemImage) {
      figure_regions::PathBox image;
      image.box = box;
      image.fill = true;
      image.straight = true;
      paths.push_back(image);
    }
  }
  const page_regions::LineBox pageBox{page.left, page.top, page.right, page.bottom, false};
  const std::vector<page_regions::PageRegion> figures =
      figure_regions::findFigures(paths, boxes, pageBox);
  if (figures.empty()) return;

  const std::int32_t dpi = std::max(kMinDpi, GetRenderResolution());
  std::vector<bool> shown(static_cast<std::size_t>(page.nLines), false);
  for (const page_regions::PageRegion& f : figures) {
    const float box[4] = {f.left, f.top, f.right, f.bottom};
    std::uint8_t* png = nullptr;
    std::int32_t bytes = 0;
    if (RenderPageArea(doc, pageNumber, box, dpi, &png, &bytes) == 0) continue;
    const std::unique_ptr<std::uint8_t, PngDeleter> owned(png);
    auto picture = std::make_unique<Picture>();
    const std::size_t size = offsetof(stPdfImage, bytes) + static_cast<std::size_t>(bytes);
    picture->image = std::make_unique<std::uint8_t[]>(std::max(size, sizeof(stPdfImage)));
    auto* image = reinterpret_cast<stPdfImage*>(picture->image.get());
    // Pixel size, as the library gives an image: the PNG's resolution shows it at the drawing's
    // size.
    image->width = static_cast<std::int32_t>((f.right - f.left) * dpi / 72.0f + 0.5f);
    image->height = static_cast<std::int32_t>((f.bottom - f.top) * dpi / 72.0f + 0.5f);
    image->nBytes = bytes;
    std::memcpy(picture->image.get() + offsetof(stPdfImage, bytes), png,
                static_cast<std::size_t>(bytes));
    picture->item = stPdfItem{kPdfItemImage, f.left, f.top, f.right, f.bottom, image};
    picture->itemPtr = &picture->item;
    picture->line = stPdfLine{f.left, f.top, f.right, f.bottom, 1, &picture->itemPtr};
    m_pictures.push_back(std::move(picture));
    page_regions::PageRegion shownFigure = f;
    for (std::int32_t& l : shownFigure.lines) {
      l = indexOf[static_cast<std::size_t>(l)];
      shown[static_cast<std::size_t>(l)] = true;
    }
    m_figures.push_back(std::move(shownFigure));
  }
  if (m_pictures.empty()) return;

  for (std::int32_t i = 0; i < page.nLines; ++i) {
    if (!shown[static_cast<std::size_t>(i)]) m_lines.push_back(page.ppLines[i]);
  }
  for (const auto& picture : m_pictures) m_lines.push_back(&picture->line);
  m_viewPage = page;
  m_viewPage.nLines = static_cast<std::int32_t>(m_lines.size());
  m_viewPage.ppLines = m_lines.data();
  m_view = true;
}
