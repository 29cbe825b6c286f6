// Page units are points: twips are 20 of them; run sizes are half-points, twice the PDF font
// size. Lines of a block join with a space where the words need one; only preformatted lines
// keep their breaks.
#include "quillon/convert/CP2WConvertor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "common/saturate.h"
#include "pagina/PageBuilder.h"
#include "pagina/PageRecordView.h"
#include "platform/utf.h"
#include "quillon/convert/FigurePictures.h"
#include "quillon/convert/LineJoin.h"
#include "quillon/convert/OutputName.h"
#include "quillon/convert/PageTables.h"
#include "quillon/convert/ScribaLibrary.h"

namespace {

constexpr float kTwipsPerPoint = 20.0f;

struct ReleaseObject {
  template <typename T>
  void operator()(T* p) const {
    p->Release();
  }
};
using ParagraphPtr = std::unique_ptr<vel_IDocxParagraph, ReleaseObject>;
using PicturePtr = std::unique_ptr<vel_IDocxPicture, ReleaseObject>;

std::int32_t twips(float points) { return SaturateCast<std::int32_t>(points * kTwipsPerPoint); }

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
  if ((text.nFlags & kPdfTextHasPanose) != 0)
    GetPageFontPanose(&page, format.szFont, format.panose);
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

// The Word page is a sheet of the paper the source was set on: US Letter for a Letter page, A4
// for any other, turned as the source's first page is (a landscape card reopens landscape, its
// columns and tables at their own widths); a source page larger than that sheet keeps its own
// size. A smaller page (a book's) stays on the larger sheet, whose room takes up what the Word
// layout needs beyond the source's: its lines set in other faces, its breaks kept page by page.
void takePageSize(vel_IDocx& docx, const stPdfPage& page) {
  constexpr float kLetterWidth = 612, kLetterHeight = 792, kA4Width = 595.3f, kA4Height = 841.9f;
  constexpr float kSamePaper = 6;
  float width = page.right - page.left;
  float height = page.bottom - page.top;
  if (!(width > 0) || !(height > 0)) return;
  const bool landscape = width > height;
  const float shortSide = std::min(width, height);
  const float longSide = std::max(width, height);
  const auto isPaper = [&](float paperShort, float paperLong) {
    return std::fabs(shortSide - paperShort) <= kSamePaper &&
           std::fabs(longSide - paperLong) <= kSamePaper;
  };
  const bool letter = isPaper(kLetterWidth, kLetterHeight);
  // A page of the paper's own size, give or take its rounding, is a sheet of it exactly.
  const bool paper = letter || isPaper(kA4Width, kA4Height);
  const float paperShort = letter ? kLetterWidth : kA4Width;
  const float paperLong = letter ? kLetterHeight : kA4Height;
  const float sheetShort = paper ? paperShort : std::max(shortSide, paperShort);
  const float sheetLong = paper ? paperLong : std::max(longSide, paperLong);
  width = landscape ? sheetLong : sheetShort;
  height = landscape ? sheetShort : sheetLong;
  docx.SetPageSize(twips(width), twips(height));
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
  if (hyphen || !line_join::needsSpace(a, b)) return nullptr;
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

// Columns whose widths and gutters differ by no more than this are the same layout: a book's
// facing pages shift their columns by a few points, and a column's longest line varies.
constexpr std::int32_t kColumnSlack = 18 * 20;

bool sameColumns(const stSectionColumns& a, const stSectionColumns& b) {
  if (a.nColumns != b.nColumns) return false;
  if (a.nColumns < 2) return true;
  for (std::int32_t c = 0; c < a.nColumns; ++c) {
    if (std::abs(a.nWidths[c] - b.nWidths[c]) > kColumnSlack ||
        (c + 1 < a.nColumns && std::abs(a.nSpaces[c] - b.nSpaces[c]) > kColumnSlack)) {
      return false;
    }
  }
  return true;
}

}  // namespace

stSectionColumns CP2WConvertor::ColumnsOf(const pagina::Page& model, std::int32_t band) {
  stSectionColumns columns{};
  float lastRight = 0;
  for (const pagina::Region& region : model.regions) {
    if (region.band != band || region.kind != page_regions::RegionKind::Column) continue;
    // Right-to-left columns, or more than Word takes, stay one column read in their order.
    if (columns.nColumns == kMaxSectionColumns ||
        (columns.nColumns > 0 && region.left < lastRight)) {
      return stSectionColumns{1, {1}, {}};
    }
    if (columns.nColumns > 0)
      columns.nSpaces[columns.nColumns - 1] = twips(region.left - lastRight);
    columns.nWidths[columns.nColumns++] = std::max(1, twips(region.right - region.left));
    lastRight = region.right;
  }
  if (columns.nColumns < 2) return stSectionColumns{1, {1}, {}};
  return columns;
}

void CP2WConvertor::emitRegions(const pagina::Page& model, const stPdfPage& page,
                                const PageTables* tables,
                                const std::vector<std::vector<std::string>>& bookmarks,
                                const BlockMarks& pageMarks) {
  const auto bandOf = [&](std::size_t k) {
    const auto region = static_cast<std::size_t>(model.blocks[k].region);
    return region < model.regions.size() ? model.regions[region].band : -1;
  };
  // A run of blocks in one region: the blocks, their bookmarks, written by emitBlocks.
  const auto emitRange = [&](std::size_t from, std::size_t to) {
    pagina::Page part;
    part.left = model.left;
    part.top = model.top;
    part.right = model.right;
    part.bottom = model.bottom;
    part.regions = model.regions;
    part.blocks.assign(model.blocks.begin() + static_cast<std::ptrdiff_t>(from),
                       model.blocks.begin() + static_cast<std::ptrdiff_t>(to));
    std::vector<std::vector<std::string>> marks;
    for (std::size_t k = from; k < to && k < bookmarks.size(); ++k) marks.push_back(bookmarks[k]);
    emitBlocks(part, page, tables, marks, pageMarks);
  };
  for (std::size_t k = 0; k < model.blocks.size();) {
    const std::int32_t band = bandOf(k);
    std::size_t end = k;
    while (end < model.blocks.size() && bandOf(end) == band) ++end;
    // A band in columns is a section in as many columns; a full-width band one in a single
    // column. The section changes only where the layout does, so pages in the same columns
    // flow on in one section.
    const stSectionColumns columns = ColumnsOf(model, band);
    if (!sameColumns(columns, m_columns)) {
      closeTable();
      m_pDocx->BeginSection(columns.nColumns >= 2 ? &columns : nullptr);
      m_columns = columns;
    }
    // Each column of the band after the first starts in the next Word column, where it started
    // on the page, not where the column before it ended.
    for (std::size_t from = k; from < end;) {
      std::size_t to = from;
      while (to < end && model.blocks[to].region == model.blocks[from].region) ++to;
      if (from > k && columns.nColumns >= 2) {
        closeTable();
        m_pDocx->AddColumnBreak();
      }
      emitRange(from, to);
      from = to;
    }
    k = end;
  }
}

CP2WConvertor::~CP2WConvertor() {
  m_openTable.reset();  // before its document goes
  if (m_pDocx != nullptr) quillon::convert::DeleteDocx(m_pDocx);
}

stRunFormat CP2WConvertor::RunFormat(const stPdfText& text, const stPdfPage& page) {
  return runFormatOf(text, page);
}

int CP2WConvertor::BeginDoc(vel_IPdfDoc* pDoc, const ConvertItem* pItem, char16_t* pszOutFolder) {
  m_pDoc = pDoc;
  m_openTable.reset();
  m_pendingBreak = false;
  m_columns = stSectionColumns{};
  if (m_pDocx != nullptr) {
    quillon::convert::DeleteDocx(m_pDocx);
    m_pDocx = nullptr;
  }
  m_output.Discard();
  m_result = OutputResult::CreateFailed;
  if (pItem == nullptr) return 0;
  const std::u16string path = MakeOutputPath(pItem->path, pszOutFolder, kOutputDocx);
  if (path.empty()) return 0;
  // An older document of that name stays until the new one is complete: the commit renames over
  // it, and a save that fails (a full disk) leaves it whole.
  if (!m_output.Reserve(path)) return 0;
  const int created = quillon::convert::CreateDocx(&m_pDocx, m_output.TempPath().c_str());
  if (created == 0) m_output.Discard();
  return created;
}

void CP2WConvertor::PlanPages(const std::vector<std::int32_t>& numbers,
                              const std::vector<stPdfPage*>& pages, int threads) {
  (void)numbers;
  // Every page is loaded by now, so the threads that loaded them are free.
  quillon::convert::SetDocxThreads(m_pDocx, threads);
  m_fonts = pagina::DocumentFonts{};
  bool sized = false;  // the Word page is the first page's
  for (stPdfPage* page : pages) {
    if (page == nullptr) continue;
    if (m_pDocx != nullptr && !sized) takePageSize(*m_pDocx, *page);
    sized = true;
    if (OpenPageLines(page) == 0) continue;
    m_fonts.addPage(*page);
    ClosePageLines(page);
  }
  m_fonts.finish();
  m_planned = true;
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
  m_pendingBreak = false;  // nothing follows the last page
  closeTable();
  const bool saved = m_pDocx->Save() != 0;
  quillon::convert::DeleteDocx(m_pDocx);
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
    // Tables stand in the flow as one line each, their text in their cells.
    std::unique_ptr<PageTables> tables;
    try {
      tables = std::make_unique<PageTables>(*pPage, *page);
      page = tables->page();
    } catch (const std::bad_alloc&) {
    }
    if (!m_planned) {
      // The first page's size; scriba refuses it once the document holds anything.
      takePageSize(*m_pDocx, *page);
      m_fonts = pagina::DocumentFonts{};
      m_fonts.addPage(*page);
      m_fonts.finish();
    }
    const pagina::Page model = pagina::buildPage(page, m_fonts);
    std::vector<std::vector<std::string>> bookmarks;
    if (m_marks != nullptr) {
      try {
        std::vector<std::pair<float, float>> spans;
        for (const pagina::Block& block : model.blocks) {
          spans.emplace_back(block.lines.empty() ? 0.0f : block.lines.front().top,
                             block.lines.empty() ? 0.0f : block.lines.back().bottom);
        }
        bookmarks = m_marks->bookmarksFor(number, spans);
      } catch (const std::bad_alloc&) {
        bookmarks.clear();
      }
    }
    std::int32_t pathCount = 0;
    const stPdfPath* paths = GetPagePaths(pPage, &pathCount);
    emitRegions(model, *page, tables.get(), bookmarks,
                BlockMarks{nullptr, m_marks.get(), number, paths, pathCount});
  }
  if (bIsLast == 0) {
    if (m_openTable) {
      m_pendingBreak = true;
    } else {
      m_pDocx->AddPageBreak();
    }
  }
  return 0;
}

void CP2WConvertor::EmitBlock(const pagina::Block& block, const stPdfPage& page, vel_IDocx* pDocx,
                              const BlockMarks& marks) {
  const char* align = nullptr;  // justified
  switch (block.alignment) {
    case pagina::Alignment::Left: align = "left"; break;
    case pagina::Alignment::Center: align = "center"; break;
    case pagina::Alignment::Right: align = "right"; break;
    case pagina::Alignment::Justified: break;
  }
  ParagraphPtr paragraph(pDocx->AddParagraph(nullptr, nullptr, align));
  if (!paragraph) return;
  bool hasImage = false;
  for (const pagina::Line& line : block.lines) {
    for (const pagina::Run& run : line.runs) hasImage = hasImage || run.item->type == kPdfItemImage;
  }
  stParaLayout layout{};
  layout.nBefore = twips(block.spaceBefore);
  if (block.lineSpacing > 0) {
    layout.nLine = twips(block.lineSpacing);
    // A picture in the paragraph needs its own height.
    layout.nLineRule = hasImage ? kLineAtLeast : kLineExact;
  }
  layout.nLeft = twips(block.indent);
  layout.nFirstLine = twips(block.firstLine);
  paragraph->SetLayout(&layout);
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

  const stPdfText* firstText = nullptr;
  for (const pagina::Line& line : block.lines) {
    for (const pagina::Run& run : line.runs) {
      if (firstText == nullptr) firstText = page_record::nonEmptyTextOf(run.item);
    }
  }
  if (block.kind == pagina::BlockKind::Heading && block.level >= 1 && block.level <= 6) {
    // The style looks as the first heading of its level did; its runs keep their own look too.
    if (!m_headingDefined[block.level] && firstText != nullptr) {
      const stRunFormat format = runFormatOf(*firstText, page);
      m_headingDefined[block.level] = pDocx->DefineHeadingStyle(block.level, &format) != 0;
    }
    const std::string style = "Heading" + std::to_string(block.level);
    paragraph->SetStyle(style.c_str());
  } else if (block.kind == pagina::BlockKind::ListItem) {
    const std::int32_t list = m_lists.listFor(block, *pDocx);
    if (list != 0) paragraph->SetNumbering(list, block.level);
  }

  const bool keepLines = block.kind == pagina::BlockKind::Preformatted;
  // The last text run emitted since the paragraph began or the last line break.
  const stPdfText* lastText = nullptr;
  const stPdfLine* lastTextLine = nullptr;
  for (std::size_t i = 0; i < block.lines.size(); ++i) {
    const pagina::Line& line = block.lines[i];
    if (keepLines) {
      if (i >= 1 && !line.continuesRow) paragraph->AddLineBreak();
      if (line.leading > 0) {
        const stPdfText* t = page_record::nonEmptyTextOf(line.runs.front().item);
        stRunFormat format = t != nullptr ? runFormatOf(*t, page) : stRunFormat{};
        const std::u16string spaces(static_cast<std::size_t>(line.leading), u' ');
        paragraph->AddRun(spaces.data(), static_cast<std::int32_t>(spaces.size()), &format);
      }
    } else if (i >= 1) {
      if (const stPdfText* next = joinSpaceFormat(lastText, lastTextLine, *line.record)) {
        const stRunFormat format = runFormatOf(*next, page);
        paragraph->AddRun(u" ", 1, &format);
      }
    }
    for (const pagina::Run& run : line.runs) {
      const stPdfItem* item = run.item;
      if (item->pData == nullptr) continue;
      followLink(*item);
      if (const stPdfText* text = page_record::textOf(item)) {
        const std::int32_t skip = std::clamp(run.skip, 0, std::max(text->nChars, 0));
        if (text->nChars - skip <= 0) continue;
        stRunFormat format = runFormatOf(*text, page);
        format.nShade = DocumentMarks::shadeBehind(*item, marks.paths, marks.pathCount);
        paragraph->AddRun(text->chars + skip, text->nChars - skip, &format);
        lastText = text;
        lastTextLine = line.record;
      } else if (item->type == kPdfItemImage) {
        emitImage(*item, page, *paragraph, *pDocx);
      }
    }
  }
}
