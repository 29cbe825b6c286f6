// The factors 26, 23 and 12 turn page units into the twips scriba reads (indent, offset, space
// before); run sizes are half-points, twice the PDF font size.
#include "quillon/convert/CP2WConvertor.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "common/saturate.h"
#include "platform/utf.h"
#include "quillon/convert/FigurePictures.h"
#include "quillon/convert/OutputName.h"
#include "pagina/PageAnalysis.h"
#include "pagina/PageRecordView.h"

namespace {

constexpr std::int32_t kIndentFactor = 26;
constexpr std::int32_t kOffsetFactor = 23;
constexpr std::int32_t kSpaceBeforeFactor = 12;
constexpr float kLeadRunsFrom = 120.0f;  // a line after a break starting further right is led in
constexpr float kLeadRunsPerUnit = 0.125f;
// Far past any page's width: keeps a damaged record from asking for millions of runs.
constexpr std::int32_t kMaxLeadRuns = 1000;
constexpr char16_t kLeadRun[] = u"  ";
constexpr std::int32_t kLeadRunSize = 12;

struct ReleaseObject {
  template <typename T>
  void operator()(T* p) const {
    p->Release();
  }
};
using ParagraphPtr = std::unique_ptr<vel_IDocxParagraph, ReleaseObject>;
using PicturePtr = std::unique_ptr<vel_IDocxPicture, ReleaseObject>;

std::int32_t scaled(std::int32_t value, std::int32_t factor) {
  if (value <= 0) return 0;
  const std::int64_t v = static_cast<std::int64_t>(value) * factor;
  return SaturateCast<std::int32_t>(v);
}

using page_record::itemCount;
// A run that adds nothing to a paragraph is no text of it.
const stPdfText* textOf(const stPdfItem* item) { return page_record::nonEmptyTextOf(item); }

// What the font itself declares, in scriba's terms: its bold, italic, pitch and serif flags and,
// for a font the PDF embeds, its PANOSE number. The font name stays as the PDF gives it; scriba
// turns it into a face word processors know.
void describeFontOf(const stPdfText& text, const stPdfPage& page, stRunFormat& format) {
  constexpr std::pair<std::uint32_t, std::uint32_t> kTraits[] = {
      {kPdfTextBold, kRunTraitBold},
      {kPdfTextItalic, kRunTraitItalic},
      {kPdfTextFixedPitch, kRunTraitFixedPitch},
      {kPdfTextSerif, kRunTraitSerif}};
  for (const auto& [flag, trait] : kTraits) {
    if ((text.nFlags & flag) != 0) format.nTraits |= trait;
  }
  if ((text.nFlags & kPdfTextHasPanose) != 0) GetPageFontPanose(&page, format.szFont, format.panose);
}

stRunFormat runFormatOf(const stPdfText& text, const stPdfPage& page) {
  stRunFormat format{};
  const std::size_t n = strnlen(text.szFont, sizeof text.szFont);
  std::memcpy(format.szFont, text.szFont, std::min(n, sizeof format.szFont - 1));
  const double size = 2.0 * text.dSize;  // truncated toward zero; NaN and huge sizes clamped
  format.nSize = size > 0 && size < 1e6 ? static_cast<std::int32_t>(size) : 0;
  format.nColour = static_cast<std::int32_t>(text.nColour & 0xFFFFFF);
  describeFontOf(text, page, format);
  return format;
}

bool isSpaceLike(char16_t c) { return c == u' ' || c == u'\t' || c == 0x3000 || c == 0xA0; }

// Ideographs, kana, hangul, CJK punctuation and full-width forms: scripts written without spaces.
bool isCjk(char16_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
         (c >= 0xD800 && c <= 0xDFFF);
}

// The last text run of a line, or null when the line holds images only.
const stPdfText* lastTextOf(const stPdfLine& line) {
  const stPdfText* last = nullptr;
  for (std::int32_t k = 0; k < itemCount(line); ++k) {
    if (const stPdfText* t = textOf(line.ppItems[k])) last = t;
  }
  return last;
}

// Two lines that flow into one paragraph need a space between them unless one side already has
// one, the first ends in a hyphen that wraps a word onto the next row, or either side is CJK
// text; without it the last word of one line runs into the first word of the next. `last` is the
// text emitted before `line` in this paragraph and `lastLine` the line that held it (lines
// holding only an image in between do not separate words). A hyphen followed by a line on the
// same row (a table of signs, "- ." in a character chart) is a sign of its own.
const stPdfText* joinSpaceFormat(const stPdfText* last, const stPdfLine* lastLine,
                                 const stPdfLine& line) {
  const stPdfText* first = nullptr;
  for (std::int32_t k = 0; k < itemCount(line) && first == nullptr; ++k) {
    first = textOf(line.ppItems[k]);
  }
  if (last == nullptr || first == nullptr) return nullptr;
  const char16_t a = last->chars[last->nChars - 1];
  const char16_t b = first->chars[0];
  const bool wraps = lastLine != nullptr && line.top >= (lastLine->top + lastLine->bottom) / 2;
  const bool hyphen = (a == u'-' || a == 0xAD) && wraps;
  if (isSpaceLike(a) || isSpaceLike(b) || hyphen || isCjk(a) || isCjk(b)) return nullptr;
  return first;
}

void emitImage(const stPdfItem& item, const stPdfPage& page, vel_IDocxParagraph& paragraph,
               vel_IDocx& docx) {
  const auto* image = static_cast<const stPdfImage*>(item.pData);
  const std::int32_t width =
      SaturateCast<std::int32_t>(std::min(static_cast<float>(image->width), page.right));
  const std::int32_t height =
      SaturateCast<std::int32_t>(std::min(static_cast<float>(image->height), page.bottom));
  PicturePtr picture(docx.AddPicture(image->bytes, image->nBytes, width, height));
  if (!picture) return;  // bytes scriba cannot place: the image is left out
  void* element = picture->CreateElement(0, 0);
  if (element == nullptr) return;
  paragraph.AddElement(element);
  picture->FreeElement(element);
}

}  // namespace

CP2WConvertor::~CP2WConvertor() {
  if (m_pDocx != nullptr) Docx_Delete(m_pDocx);
}

int CP2WConvertor::BeginDoc(vel_IPdfDoc* pDoc, const ConvertItem* pItem, char16_t* pszOutFolder) {
  m_pDoc = pDoc;
  if (m_pDocx != nullptr) {
    Docx_Delete(m_pDocx);
    m_pDocx = nullptr;
  }
  m_output.Discard();
  m_result = OutputResult::CreateFailed;
  if (pItem == nullptr) return 0;
  const std::u16string path = MakeOutputPath(pItem->path, pszOutFolder, kOutputDocx);
  if (path.empty()) return 0;
  std::error_code ignored;
  std::filesystem::remove(std::filesystem::path(platform::ToUtf8(path)), ignored);
  if (!m_output.Reserve(path)) return 0;
  const int created = Docx_Create(&m_pDocx, m_output.TempPath().c_str());
  if (created == 0) m_output.Discard();
  return created;
}

void CP2WConvertor::PlanPages(const std::vector<std::int32_t>& numbers,
                              const std::vector<stPdfPage*>& pages, int threads) {
  // Every page is loaded by now, so the threads that loaded them are free.
  Docx_SetThreads(m_pDocx, threads);
  if (m_pDocx == nullptr) return;
  // Without memory for them the document is written without links, bookmarks and header.
  try {
    auto marks = std::make_unique<DocumentMarks>();
    marks->plan(m_pDoc, numbers, pages);
    marks->writeHeaderFooter(*m_pDocx);
    m_marks = std::move(marks);
  } catch (const std::bad_alloc&) {
    m_marks.reset();
  }
}

void CP2WConvertor::EndDoc() {
  m_pDoc = nullptr;
  m_marks.reset();
  if (m_pDocx == nullptr) return;
  const bool saved = m_pDocx->Save() != 0;
  Docx_Delete(m_pDocx);
  m_pDocx = nullptr;
  m_result = m_output.Commit(saved) ? OutputResult::Written : OutputResult::WriteFailed;
}

int CP2WConvertor::ConvertPage(int nIndex, stPdfPage* pPage, int bIsLast) {
  const int number = m_nPageNumber > 0 ? m_nPageNumber : nIndex + 1;
  m_nPageNumber = 0;
  if (m_pDocx == nullptr) return 0;
  if (pPage != nullptr) {
    // Running heads and page numbers are in the header and footer: not in the body as well.
    if (m_marks != nullptr) {
      for (const std::int32_t i : m_marks->runningLines(number)) {
        if (i >= 0 && i < page_record::lineCount(*pPage)) pPage->ppLines[i] = nullptr;
      }
    }
    // Drawings become pictures standing where they stood, their text inside the picture. Without
    // memory for them the page is laid out as it is.
    std::unique_ptr<FigurePictures> figures;
    try {
      figures = std::make_unique<FigurePictures>(m_pDoc, number, *pPage);
    } catch (const std::bad_alloc&) {
    }
    stPdfPage* page = figures ? figures->page() : pPage;
    const LayoutBlockList blocks = page_analysis::analysePage(page);
    std::vector<std::vector<std::string>> bookmarks;
    if (m_marks != nullptr) {
      try {
        std::vector<std::pair<float, float>> spans;
        for (const LayoutBlock* block = blocks.get(); block != nullptr; block = block->next) {
          float top = block->bottom;
          for (std::int32_t i = 0; i < block->lineCount; ++i) {
            if (block->lines[i] != nullptr) top = std::min(top, block->lines[i]->top);
          }
          spans.emplace_back(top, block->bottom);
        }
        bookmarks = m_marks->bookmarksFor(number, spans);
      } catch (const std::bad_alloc&) {
        bookmarks.clear();
      }
    }
    std::int32_t pathCount = 0;
    const stPdfPath* paths = GetPagePaths(pPage, &pathCount);
    std::size_t k = 0;
    for (const LayoutBlock* block = blocks.get(); block != nullptr; block = block->next, ++k) {
      const BlockMarks marks{k < bookmarks.size() ? &bookmarks[k] : nullptr, m_marks.get(), number,
                             paths, pathCount};
      EmitBlock(*block, *page, m_pDocx, marks);
    }
  }
  if (bIsLast == 0) m_pDocx->AddPageBreak();
  return 0;
}

void CP2WConvertor::EmitBlock(const LayoutBlock& block, const stPdfPage& page, vel_IDocx* pDocx,
                              const BlockMarks& marks) {
  const char* align = page_analysis::countBreaks(block, page) >= 1 ? "left" : nullptr;
  // Breaks and lead-ins measure from the block's region: a column's own edges, not the page's.
  const stPdfPage region = page_analysis::regionView(page, block);
  const stParaIndent indent{scaled(block.indent, kIndentFactor),
                            scaled(block.offset, kOffsetFactor), 0};
  stParaSpacing spacing{};
  spacing.nBefore = scaled(block.spaceBefore, kSpaceBeforeFactor);
  ParagraphPtr paragraph(pDocx->AddParagraph(&indent, &spacing, align));
  if (!paragraph) return;
  if (block.rightToLeft) paragraph->SetRightToLeft(1);
  if (marks.bookmarks != nullptr) {
    for (const std::string& name : *marks.bookmarks) paragraph->AddBookmark(name.c_str());
  }
  // The link the runs written last lie in: a run in another (or none) ends it.
  const DocumentMarks::Link* openLink = nullptr;
  auto followLink = [&](const stPdfItem& item) {
    const DocumentMarks::Link* link =
        marks.marks != nullptr ? marks.marks->linkAt(marks.number, item) : nullptr;
    if (link == openLink) return;
    if (openLink != nullptr && link != nullptr && link->target == openLink->target &&
        link->external == openLink->external) {
      return;  // one link drawn as a box per line
    }
    if (openLink != nullptr) paragraph->EndLink();
    openLink = link;
    if (link != nullptr &&
        paragraph->BeginLink(link->target.c_str(),
                             link->external ? kDocxLinkExternal : kDocxLinkBookmark) == 0) {
      openLink = nullptr;
    }
  };

  // The last text run emitted since the paragraph began or the last line break.
  const stPdfText* lastText = nullptr;
  const stPdfLine* lastTextLine = nullptr;
  for (std::int32_t i = 0; i < block.lineCount; ++i) {
    const stPdfLine* line = block.lines[i];
    if (i >= 1 && BreaksAfter(block.lines, i - 1, region, directionOf(block))) {
      lastText = nullptr;
      paragraph->AddLineBreak();
      const float lead = block.rightToLeft ? region.right - line->right : line->left - region.left;
      if (itemCount(*line) >= 1 && lead > kLeadRunsFrom) {
        stRunFormat format{};
        format.nSize = kLeadRunSize;
        const std::int32_t k =
            std::min(SaturateCast<std::int32_t>(lead * kLeadRunsPerUnit), kMaxLeadRuns);
        for (std::int32_t r = 0; r < k; ++r) paragraph->AddRun(kLeadRun, 2, &format);
      }
    } else if (i >= 1) {
      if (const stPdfText* next = joinSpaceFormat(lastText, lastTextLine, *line)) {
        const stRunFormat format = runFormatOf(*next, page);
        paragraph->AddRun(u" ", 1, &format);
      }
    }
    if (const stPdfText* t = lastTextOf(*line)) {
      lastText = t;
      lastTextLine = line;
    }
    for (std::int32_t k = 0; k < itemCount(*line); ++k) {
      const stPdfItem* item = line->ppItems[k];
      if (item == nullptr || item->pData == nullptr) continue;
      followLink(*item);
      if (const stPdfText* text = page_record::textOf(item)) {
        stRunFormat format = runFormatOf(*text, page);
        format.nShade = DocumentMarks::shadeBehind(*item, marks.paths, marks.pathCount);
        paragraph->AddRun(text->chars, text->nChars, &format);
      } else if (item->type == kPdfItemImage) {
        emitImage(*item, page, *paragraph, *pDocx);
      }
    }
  }
}
