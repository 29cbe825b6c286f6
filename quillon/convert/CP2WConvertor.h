// The Word convertor: one .docx per PDF, <folder>/<name>.docx, written through scriba. Each page
// is read into the page model (pagina) and becomes one paragraph per block of it: running text
// that reflows, headings in heading styles, list items in Word lists, preformatted lines kept as
// they stand; one run per text item, one inline picture per image item, and a page break after
// every page handed over that is not the last. A band of the page in columns is a Word section in
// as many columns, each column after a column break, so the columns stand side by side as they
// did; full-width bands are sections of one column, all on the page of the band before them. If the
// document cannot be made, every page is a no-op. Save writes the document at a TempOutput's
// temporary name (through scriba's own temporary, whose name begins with ours and so carries the
// process id) and EndDoc renames it into place only once Save completed it, so the final name never
// shows a partial document and nothing has a name before Save.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pagina/DocumentFonts.h"
#include "pagina/Page.h"
#include "pagina/PageRegions.h"
#include "quillon/convert/Convertor.h"
#include "quillon/convert/DocumentMarks.h"
#include "quillon/convert/TempOutput.h"
#include "quillon/convert/WordLists.h"
#include "scriba/scriba.h"

// What a paragraph carries beyond its lines: the bookmarks at its start, and the document's links
// (those of page `number`).
struct BlockMarks {
  const std::vector<std::string>* bookmarks = nullptr;
  const DocumentMarks* marks = nullptr;
  std::int32_t number = 0;
  // The page's paths: a light box filled behind a run shades it, as a highlighter does.
  const stPdfPath* paths = nullptr;
  std::int32_t pathCount = 0;
};

class CP2WConvertor : public CConvertor {
 public:
  CP2WConvertor() = default;
  ~CP2WConvertor() override;  // a document never ended is dropped unsaved
  CP2WConvertor(const CP2WConvertor&) = delete;
  CP2WConvertor& operator=(const CP2WConvertor&) = delete;

  // Deletes any old file of the output name and creates the document; CreateDocx's result.
  int BeginDoc(vel_IPdfDoc* pDoc, const ConvertItem* pItem, char16_t* pszOutFolder) override;
  // Saves and closes the document, if one is open, and renames it into place.
  void EndDoc() override;
  OutputResult Result() const override { return m_result; }
  // Always 0. Reorders the page record's line and item arrays in place. Drawings of the page
  // (the document's page of SetPageNumber, else nIndex + 1) become pictures; their text lines
  // are shown in the picture, not repeated as paragraphs.
  int ConvertPage(int nIndex, stPdfPage* pPage, int bIsLast) override;
  void SetPageNumber(int nPage) override { m_nPageNumber = nPage; }
  // With threads to spare, the document compresses its text beside the conversion. Reads every
  // page's text styles first, so headings rank across the whole document; without this call
  // each page ranks its own.
  void PlanPages(const std::vector<std::int32_t>& numbers, const std::vector<stPdfPage*>& pages,
                 int threads) override;

  // Emits one block of the model as one paragraph of `pDocx`.
  void EmitBlock(const pagina::Block& block, const stPdfPage& page, vel_IDocx* pDocx,
                 const BlockMarks& marks = {});
  // A line that is one picture standing beside text on the page (`lines`: LineBoxesOf the page)
  // becomes a paragraph holding it as a floating picture that the text flows around
  // (CP2WFloating.cpp). EmitFloating is false when it wrote nothing: the line is then EmitBlock's.
  static bool IsFloating(const stPdfLine& line, const stPdfPage& page,
                         const std::vector<page_regions::LineBox>& lines);
  static bool EmitFloating(const stPdfLine& line, float spaceBefore, const stPdfPage& page,
                           const std::vector<page_regions::LineBox>& lines, vel_IDocx* pDocx);
  static std::vector<page_regions::LineBox> LineBoxesOf(const stPdfPage& page);
  // The Word section columns of band `band` of the page (ECMA-376-1 §17.6.4): its column
  // regions' widths and the gutters between them, in twips; one column for a band that is not
  // in columns, or whose columns read right to left.
  static stSectionColumns ColumnsOf(const pagina::Page& model, std::int32_t band);
  // The run format of a text item of `page`, as EmitBlock writes it.
  static stRunFormat RunFormat(const stPdfText& text, const stPdfPage& page);

 private:
  // Tables (CP2WTables.cpp). A table that ends its page stays open, with the page break held
  // back, until the next page shows whether it runs on there.
  struct OpenTable;
  // Emits the page's blocks, tables as Word tables and pictures beside text floating (`tables`
  // may be null: none).
  // Writes the page's blocks, its tables and floating pictures in their places. `bookmarks`: the
  // bookmarks that stand at each block (may be shorter than the blocks); `pageMarks`: the
  // page's links, colours and shades, as EmitBlock takes them.
  void emitBlocks(const pagina::Page& model, const stPdfPage& page, const class PageTables* tables,
                  const std::vector<std::vector<std::string>>& bookmarks,
                  const BlockMarks& pageMarks);
  // Writes the page band by band: a band in columns as a Word section in columns, each column
  // after a column break; a full-width band in a section of one column. The blocks of each
  // region are emitBlocks'.
  void emitRegions(const pagina::Page& model, const stPdfPage& page, const class PageTables* tables,
                   const std::vector<std::vector<std::string>>& bookmarks,
                   const BlockMarks& pageMarks);
  void emitTable(const struct PageTable& table, const stPdfPage& page, bool firstOnPage);
  // Releases the open table, and writes the page break held back for it.
  void closeTable();

  vel_IDocx* m_pDocx = nullptr;            // owned from CreateDocx to DeleteDocx
  std::shared_ptr<OpenTable> m_openTable;  // shared: its type is complete only in CP2WTables.cpp
  bool m_pendingBreak = false;
  stSectionColumns m_columns{};   // the current section's; nColumns 0 before the first page
  vel_IPdfDoc* m_pDoc = nullptr;  // borrowed from BeginDoc to EndDoc: renders the drawings
  int m_nPageNumber = 0;          // 0: none given for the next page
  std::unique_ptr<DocumentMarks> m_marks;  // from PlanPages; null without it
  quillon::convert::TempOutput m_output;   // the name scriba writes to
  OutputResult m_result = OutputResult::CreateFailed;
  pagina::DocumentFonts m_fonts;
  bool m_planned = false;         // m_fonts holds the whole document's styles
  bool m_headingDefined[7] = {};  // by level: its style is in the document
  WordLists m_lists;
};
