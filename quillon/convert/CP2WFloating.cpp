// The Word convertor's floating pictures: a drawing or image that stands beside text on the page
// (FloatingPictures.h) is anchored to a paragraph of its own at its place in the flow, with square
// wrapping, so the text after it flows beside it as it did on the page instead of below it.
// On a page in columns each column is a Word column of its own (CP2WConvertor::ColumnsOf), so a
// picture is weighed against the text of its own column alone: the next column's lines level
// with it no longer flow beside it.
#include <algorithm>
#include <memory>
#include <vector>

#include "common/saturate.h"
#include "pagina/FloatingPictures.h"
#include "pagina/PageAnalysis.h"
#include "pagina/PageRecordView.h"
#include "quillon/convert/CP2WConvertor.h"

namespace {

struct Release {
  template <typename T>
  void operator()(T* p) const {
    p->Release();
  }
};

// The one picture a line is made of, or null.
const stPdfItem* soleImageOf(const stPdfLine& line) {
  if (page_record::itemCount(line) != 1) return nullptr;
  const stPdfItem* item = line.ppItems[0];
  if (item == nullptr || item->type != kPdfItemImage || item->pData == nullptr) return nullptr;
  return static_cast<const stPdfImage*>(item->pData)->nBytes > 0 ? item : nullptr;
}

}  // namespace

std::vector<page_regions::LineBox> CP2WConvertor::LineBoxesOf(const stPdfPage& page) {
  std::vector<page_regions::LineBox> boxes;
  for (std::int32_t i = 0; i < page_record::lineCount(page); ++i) {
    const stPdfLine* line = page.ppLines[i];
    if (line == nullptr) continue;
    const bool image = page_record::itemCount(*line) >= 1 && line->ppItems[0] != nullptr &&
                       line->ppItems[0]->type == kPdfItemImage;
    boxes.push_back({line->left, line->top, line->right, line->bottom, image || IsBlankLine(line)});
  }
  return boxes;
}

namespace {

struct Placement {
  floating_pictures::Float side = floating_pictures::Float::Inline;
  float textLeft = 0;
};

// The lines of the column `line` stands in, as LineBoxesOf gives them, when its band is in two
// columns or more; empty otherwise. The regions are split as the page analysis splits them (a
// picture shapes them there: it is blank only to the float's count).
std::vector<page_regions::LineBox> columnLinesOf(const stPdfLine& line, const stPdfPage& page) {
  std::vector<page_regions::LineBox> shape;
  std::vector<const stPdfLine*> records;
  for (std::int32_t i = 0; i < page_record::lineCount(page); ++i) {
    const stPdfLine* l = page.ppLines[i];
    if (l == nullptr) continue;
    shape.push_back({l->left, l->top, l->right, l->bottom, IsBlankLine(l)});
    records.push_back(l);
  }
  const std::vector<page_regions::PageRegion> regions = page_regions::splitRegions(
      shape, page.left, page.right, page_regions::ReadingDirection::LeftToRight);
  for (const page_regions::PageRegion& region : regions) {
    const auto holds = std::find_if(region.lines.begin(), region.lines.end(), [&](std::int32_t k) {
      return records[static_cast<std::size_t>(k)] == &line;
    });
    if (holds == region.lines.end()) continue;
    if (region.kind != page_regions::RegionKind::Column) return {};
    std::vector<page_regions::LineBox> column;
    for (const std::int32_t k : region.lines) {
      const stPdfLine* l = records[static_cast<std::size_t>(k)];
      const bool image = page_record::itemCount(*l) >= 1 && l->ppItems[0] != nullptr &&
                         l->ppItems[0]->type == kPdfItemImage;
      column.push_back({l->left, l->top, l->right, l->bottom, image || IsBlankLine(l)});
    }
    return column;
  }
  return {};
}

Placement placementOf(const stPdfLine& line, const stPdfPage& page,
                      const std::vector<page_regions::LineBox>& lines) {
  if (soleImageOf(line) == nullptr) return {};
  const auto edges = [&](const std::vector<page_regions::LineBox>& boxes) {
    std::pair<float, float> e{page.right, page.left};
    for (const page_regions::LineBox& l : boxes) {
      if (l.blank) continue;
      e.first = std::min(e.first, l.left);
      e.second = std::max(e.second, l.right);
    }
    return e;
  };
  // Across, the picture is placed from the page's text margin, where Word's margin is.
  const float textLeft = edges(lines).first;
  const std::vector<page_regions::LineBox> column = columnLinesOf(line, page);
  const std::vector<page_regions::LineBox>& beside = column.empty() ? lines : column;
  const auto [left, right] = edges(beside);
  const page_regions::LineBox box{line.left, line.top, line.right, line.bottom, false};
  return {floating_pictures::placeOf(box, beside, left, right), textLeft};
}

}  // namespace

bool CP2WConvertor::IsFloating(const stPdfLine& line, const stPdfPage& page,
                               const std::vector<page_regions::LineBox>& lines) {
  return placementOf(line, page, lines).side != floating_pictures::Float::Inline;
}

bool CP2WConvertor::EmitFloating(const stPdfLine& line, float spaceBefore, const stPdfPage& page,
                                 const std::vector<page_regions::LineBox>& lines,
                                 vel_IDocx* pDocx) {
  const Placement place = placementOf(line, page, lines);
  const floating_pictures::Float side = place.side;
  if (side == floating_pictures::Float::Inline) return false;
  const stPdfItem* item = soleImageOf(line);
  const float textLeft = place.textLeft;

  const auto* image = static_cast<const stPdfImage*>(item->pData);
  const std::int32_t width =
      SaturateCast<std::int32_t>(std::min(static_cast<float>(image->width), page.right));
  const std::int32_t height =
      SaturateCast<std::int32_t>(std::min(static_cast<float>(image->height), page.bottom));
  std::unique_ptr<vel_IDocxPicture, Release> picture(
      pDocx->AddPicture(image->bytes, image->nBytes, width, height));
  if (!picture) return false;  // written inline, or left out, as any picture scriba cannot place
  // Across, the picture stands where it stood from the text's left edge; down, at its paragraph.
  const std::int32_t x = std::max(0, SaturateCast<std::int32_t>(line.left - textLeft));
  void* element = picture->CreateAnchoredElement(
      x, 0, 0, 0, side == floating_pictures::Float::Left ? kWrapRight : kWrapLeft);
  if (element == nullptr) return false;
  stParaSpacing spacing{};
  spacing.nBefore = SaturateCast<std::int32_t>(std::max(0.0f, spaceBefore) * 20.0f);
  std::unique_ptr<vel_IDocxParagraph, Release> paragraph(
      pDocx->AddParagraph(nullptr, &spacing, nullptr));
  if (paragraph) paragraph->AddElement(element);
  picture->FreeElement(element);
  return paragraph != nullptr;
}
