// scriba: the DOCX library. It writes a Word document (Office Open XML, ECMA-376) from
// paragraphs, runs, line breaks, page breaks, sections in columns, tables, and inline or floating
// pictures, in the order they are added.
//
// How the integers are read (one unit per field, the same in every call):
// - stParaIndent and stParaSpacing: twentieths of a point (twips), as w:ind and w:spacing take
//   them. Negative values are written as 0.
// - stRunFormat::nSize: half-points, as w:sz takes it (21 is 10.5 pt); 0 or less keeps the
//   document's default size. nColour: a Windows COLORREF, 0x00BBGGRR.
// - AddPicture: width and height in points (1 pt = 12700 EMU). An image whose bytes state its
//   resolution (a PNG pHYs chunk, a JPEG's JFIF density) takes instead the size its own pixels
//   have at that resolution, as a word processor places a picture file. A picture larger than
//   the page's text area is scaled down, keeping its proportions, so that it fits the area.
// - Alignment "left": the block's lines end where the source's lines ended (line breaks inside),
//   so it is set flush left. No alignment (null): running text that flowed into one paragraph,
//   set justified as the source was. Other strings: "center", "right", "both"; unknown ones are
//   treated as null.
//
// Ownership: a document from Docx_Create is destroyed only by Docx_Delete. Paragraph and picture
// objects belong to their document; each is given back with its Release and must not be used
// after that, nor after Docx_Delete. An element of CreateElement is freed with FreeElement; the
// paragraph that took it with AddElement keeps its own copy.
//
// Nothing is written at the document's path before Save: Save writes the package under a
// temporary name in the same folder and renames it into place only when it is complete, so the
// file at the path is either a complete document or absent. Paragraph text and picture bytes are
// spooled to unnamed temporary files while the document is built, so memory stays flat however
// large the document grows.
//
// Headings and lists: DefineHeadingStyle makes the document's heading styles look as the source's
// headings did, SetStyle puts a paragraph in one; AddList adds a list to numbering.xml (written
// only when a list exists) and SetNumbering makes a paragraph its item.
//
// No entry point throws; every failure is a zero or null result.
#pragma once

#include <cstdint>

// Windows exports what is marked, as the hidden default visibility does on Linux.
#if defined(SCRIBA_BUILDING) && defined(_WIN32)
#define SCRIBA_API __attribute__((dllexport))
#elif defined(SCRIBA_BUILDING)
#define SCRIBA_API __attribute__((visibility("default")))
#else
#define SCRIBA_API
#endif

struct stParaIndent {
  std::int32_t nFirstLine;  // extra indent of the first line, twips
  std::int32_t nLeft;       // indent of every line from the left margin, twips
  std::int32_t nRight;      // indent from the right margin, twips
};

struct stParaSpacing {
  std::int32_t nLine;          // line spacing in 240ths of a line; 0 is single spacing
  std::int32_t nBefore;        // space above the paragraph, twips
  std::uint8_t reserved[260];  // must be zero
};

// Bytes of stRunFormat::szFont, its terminator included.
constexpr int kFontNameBytes = 260;

struct stRunFormat {
  // Font name as the PDF names it (narrow text, NUL-terminated); empty keeps the default font.
  // Style words after a ',' or '-' ("Arial,Bold", "Times-BoldItalic", "Helvetica-Oblique")
  // make the run bold or italic and are not part of the family name written. The run's font
  // becomes the family a word processor knows ("NimbusRomNo9L-Medi" is bold Times New Roman);
  // the name itself is kept as that face's alternative name in the font table.
  char szFont[kFontNameBytes];
  std::int32_t nSize;    // half-points
  std::int32_t nColour;  // 0x00BBGGRR
  // What the font program declares, kRunTrait* bits; 0 when unknown. Bold and italic add to the
  // name's style; fixed pitch and serif describe a face the name does not.
  std::uint32_t nTraits;
  // The font's PANOSE number (its OS/2 table), all zero when unknown.
  std::uint8_t panose[10];
  // The colour behind the run, as a highlighter or a filled box on the page shows it (w:shd):
  // 0 none, else kRunShadeSet | 0x00BBGGRR.
  std::uint32_t nShade;
};

enum : std::uint32_t { kRunShadeSet = 0x01000000 };
// A paragraph's layout in full (SetLayout), twips: what stParaIndent and stParaSpacing hold and
// what they cannot (space after, a hanging first line, an exact line distance).
struct stParaLayout {
  std::int32_t nBefore;  // space above, twips
  std::int32_t nAfter;   // space below, twips
  std::int32_t nLine;    // line distance: twips for kLineExact / kLineAtLeast, 240ths for kLineAuto
  std::int32_t nLineRule;   // kLine*; nLine 0 keeps single spacing
  std::int32_t nLeft;       // indent of every line from the start margin, twips
  std::int32_t nFirstLine;  // the first line's indent beyond nLeft; negative hangs it out
  std::int32_t nRight;      // indent from the end margin, twips
};

enum : std::int32_t { kLineAuto = 0, kLineExact = 1, kLineAtLeast = 2 };

// A list's numbering (AddList): how its labels are drawn at every level.
struct stListFormat {
  // "bullet", "decimal", "lowerLetter", "upperLetter", "lowerRoman", "upperRoman"; others are
  // bullet.
  char szFormat[16];
  std::int32_t nStart;    // the first item's number at every level (1 when 0 or less)
  char16_t szPrefix[8];   // text before the number ("(" of "(iv)"), NUL-terminated
  char16_t szSuffix[8];   // text after it ("." of "1."), NUL-terminated
  char16_t szBullet[4];   // a bullet list's character, NUL-terminated; empty gives U+2022
  std::int32_t nIndent;   // indent of the outer level's text, twips; each level adds as much
  std::int32_t nHanging;  // how far the label hangs left of the text, twips
};

enum : std::uint32_t {
  kRunTraitBold = 1,
  kRunTraitItalic = 2,
  kRunTraitFixedPitch = 4,
  kRunTraitSerif = 8,
};

class vel_IDocxParagraph {
 public:
  // Gives the paragraph back to its document; its content stays in the document.
  virtual void Release() = 0;
  virtual int SetIndent(const stParaIndent* pIndent) = 0;
  virtual int SetSpacing(const stParaSpacing* pSpacing) = 0;
  virtual int SetAlignment(const char* pszAlign) = 0;
  // Appends a run of `nChars` UTF-16 code units. Characters that XML 1.0 forbids (controls other
  // than tab, CR and LF, unpaired surrogates, U+FFFE, U+FFFF) are dropped; a tab becomes a tab,
  // CR and LF become line breaks. Nonzero on success.
  virtual int AddRun(const char16_t* pChars, std::int32_t nChars, const stRunFormat* pFormat) = 0;
  virtual int AddLineBreak() = 0;
  // Appends the picture of an element of vel_IDocxPicture::CreateElement (copied).
  virtual int AddElement(void* pElement) = 0;
  // Nonzero: the paragraph is laid out right to left (w:bidi). Its indent record then reads from
  // the other side: nLeft is the indent from the right margin, nRight from the left one, and the
  // first line is indented on the right; "left" alignment sets it flush against the right margin.
  // The text inside keeps its own order. Nonzero on success.
  virtual int SetRightToLeft(int bRightToLeft) = 0;
  // The paragraph's layout in full, in place of SetIndent and SetSpacing. Null clears it.
  virtual int SetLayout(const stParaLayout* pLayout) = 0;
  // A paragraph style of the document: "Heading1" to "Heading6" (DefineHeadingStyle). Null or an
  // unknown name keeps Normal. Nonzero on success.
  virtual int SetStyle(const char* pszStyleId) = 0;
  // Makes the paragraph an item of list `nListId` (AddList) at nesting `nLevel` (0-8); the
  // numbering draws its label. 0 as the list takes it out. Nonzero on success.
  virtual int SetNumbering(std::int32_t nListId, std::int32_t nLevel) = 0;

  // Links and bookmarks. The runs, breaks and pictures added from BeginLink to EndLink follow
  // the link: to the web address `pszTarget` (UTF-8) with kDocxLinkExternal, to the bookmark of
  // this document named `pszTarget` with kDocxLinkBookmark. A BeginLink while a link is open ends
  // that one first; a link still open when the paragraph is written ends there. Zero for an
  // empty target or an unknown kind.
  virtual int BeginLink(const char* pszTarget, std::int32_t nKind) = 0;
  virtual int EndLink() = 0;
  // Marks this place of the paragraph with a bookmark named `pszName`: at most 40 characters,
  // ASCII letters, digits and '_', not starting with a digit (what Word accepts; a leading '_'
  // hides it from Word's list of bookmarks). Zero for another name or one used already.
  virtual int AddBookmark(const char* pszName) = 0;
  // Appends a field Word computes when it lays the page out, such as "PAGE" (the page's number),
  // showing `nChars` characters of `pChars` in `pFormat` until then. Nonzero on success.
  virtual int AddField(const char* pszInstruction, const char16_t* pChars, std::int32_t nChars,
                       const stRunFormat* pFormat) = 0;

 protected:
  ~vel_IDocxParagraph() = default;
};

class vel_IDocxPicture {
 public:
  virtual void Release() = 0;
  // Makes an inline drawing of the picture. `nWidth` and `nHeight` in points override the size
  // given to AddPicture when both are above 0; 0 and 0 keep it. Null on failure.
  virtual void* CreateElement(std::int32_t nWidth, std::int32_t nHeight) = 0;
  virtual void FreeElement(void* pElement) = 0;
  // Makes a floating drawing of the picture, anchored to the paragraph that takes it (AddElement)
  // with square wrapping: text flows around its box on the side `nWrap` names. `nX` is its left
  // from the left margin and `nY` its top from the top of that paragraph, `nWidth` by `nHeight`
  // its size (0 and 0 keep the size given to AddPicture); all in points. Freed with FreeElement.
  // Null on failure.
  virtual void* CreateAnchoredElement(std::int32_t nX, std::int32_t nY, std::int32_t nWidth,
                                      std::int32_t nHeight, std::int32_t nWrap) = 0;

 protected:
  ~vel_IDocxPicture() = default;
};

// Where text flows around a floating picture (CreateAnchoredElement).
enum : std::int32_t {
  kWrapBothSides = 0,
  kWrapLeft = 1,   // text on the picture's left only
  kWrapRight = 2,  // text on its right only
};

// Table styles (AddTable): ruled tables draw the borders their cells name; plain tables draw none
// and set their cells closer, as text aligned in columns sits on a page.
enum : std::int32_t {
  kTableStyleRuled = 0,
  kTableStylePlain = 1,
};

// One side of a cell's frame: `nWidth` in eighths of a point (0: no line), colour 0x00BBGGRR.
struct stCellBorder {
  std::int32_t nWidth;
  std::int32_t nColour;
};

enum : std::int32_t {
  kCellMergeNone = 0,
  kCellMergeStart = 1,  // the first cell of a vertical merge
  kCellMergeContinue =
      2,  // a cell merged into the one above it; its paragraphs are ignored by readers
};

enum : std::int32_t { kCellNoShading = -1 };

struct stTableCell {
  std::int32_t nGridSpan;  // grid columns the cell covers, at least 1
  std::int32_t nVMerge;    // kCellMerge*
  stCellBorder top;
  stCellBorder left;
  stCellBorder bottom;
  stCellBorder right;
  std::int32_t nShading;  // fill colour 0x00BBGGRR, or kCellNoShading
};

// The columns of a section (ECMA-376-1 §17.6.4): `nColumns` columns of `nWidths` twips, each but
// the last followed by `nSpaces` twips of gutter. Word lays the columns across the whole text area,
// so the widths and spaces are proportions: scriba scales them to fill it.
enum : std::int32_t { kMaxSectionColumns = 8 };

struct stSectionColumns {
  std::int32_t nColumns;  // 1 to kMaxSectionColumns
  std::int32_t nWidths[kMaxSectionColumns];
  std::int32_t nSpaces[kMaxSectionColumns];
};

class vel_IDocxTable {
 public:
  // Gives the table back: it is written into the document with every row added so far. A cell
  // without a paragraph gets an empty one, as the format requires.
  virtual void Release() = 0;
  // Starts a row at least `nHeight` twips high (0: as high as its text). Nonzero `bHeader`: the
  // row is a header row, repeated at the top of every page the table runs onto (only rows at the
  // top of the table can be). Nonzero on success.
  virtual int AddRow(std::int32_t nHeight, int bHeader) = 0;
  // Appends a cell to the current row. Cells of a row should cover its grid; a row whose spans
  // cover more columns than the grid has is cut to the grid. Zero when no row was started.
  virtual int AddCell(const stTableCell* pCell) = 0;
  // Appends a paragraph to the current cell, as vel_IDocx::AddParagraph does to the document.
  // The paragraph is Released as usual; it stays in the cell. Null when no cell was added.
  virtual vel_IDocxParagraph* AddCellParagraph(const stParaIndent* pIndent,
                                               const stParaSpacing* pSpacing,
                                               const char* pszAlign) = 0;
  // Makes the first `nRows` rows added (so far or later) header rows, as AddRow's bHeader does;
  // for a header found only when the table runs onto the next page. Nonzero on success.
  virtual int SetHeaderRows(std::int32_t nRows) = 0;

 protected:
  ~vel_IDocxTable() = default;
};

class vel_IDocx {
 public:
  // Number of paragraphs added so far (page-break paragraphs included).
  virtual int GetParagraphCount() = 0;
  // Writes the package and renames it into place. Nonzero when the file is complete. After a
  // failure (full disk, folder not writable, a spool write that failed earlier) no file is left at
  // the path. Later additions are ignored.
  virtual int Save() = 0;
  // Appends a paragraph. Either record may be null (no indent, single spacing). Null on failure.
  virtual vel_IDocxParagraph* AddParagraph(const stParaIndent* pIndent,
                                           const stParaSpacing* pSpacing, const char* pszAlign) = 0;
  // Appends a real page break (w:br w:type="page") in a paragraph of its own.
  virtual int AddPageBreak() = 0;
  // Takes a copy of an encoded image (JPEG, PNG, GIF, BMP or TIFF, recognised by its bytes),
  // to be shown `nWidth` by `nHeight` points. Null when the bytes are none of those formats or the
  // size is not above 0.
  virtual vel_IDocxPicture* AddPicture(const void* pBytes, std::int32_t nBytes, std::int32_t nWidth,
                                       std::int32_t nHeight) = 0;
  // Defines paragraph style "Heading<n>" (named "heading <n>", outline level n - 1) for `nLevel`
  // 1-6, its text in `pFormat` (face, size, bold and italic traits, colour). A second call for a
  // level replaces the first. Nonzero on success.
  virtual int DefineHeadingStyle(std::int32_t nLevel, const stRunFormat* pFormat) = 0;
  // A new list whose items count from its own start; its id (1 or more) for SetNumbering, or 0.
  virtual std::int32_t AddList(const stListFormat* pFormat) = 0;
  // Appends a table of `nColumns` grid columns, `pColumnWidths` twips each (ECMA-376-1 §17.4),
  // at the end of the document; a table wider than the column it stands in (the page's text area
  // outside a section in columns) is narrowed to fit it,
  // its columns keeping their proportions. Rows, cells and their paragraphs are added to the table
  // object; the table takes its place in the document when it is released, so paragraphs added to
  // the document meanwhile come after it. `nStyle` is a kTableStyle* value. Null on failure (no
  // columns, a width not above 0, no memory).
  virtual vel_IDocxTable* AddTable(const std::int32_t* pColumnWidths, std::int32_t nColumns,
                                   std::int32_t nStyle) = 0;

  // Ends the section so far with a continuous section break (the next one goes on on the same
  // page) and lays out what follows in `pColumns` (null: one column). A layout the same as the
  // current one changes nothing, and a section that holds nothing yet only changes its layout.
  // The last section's layout is the document's final w:sectPr. Header and footer paragraphs
  // must be added before the first break: every section names the parts there are then. Zero for
  // a layout out of range (no columns, too many, a width not above 0, a negative space).
  virtual int BeginSection(const stSectionColumns* pColumns) = 0;
  // The next paragraph (or table) added starts at the top of the next column (w:br
  // w:type="column", §17.3.3.1). A page break or a section break added before it drops it. Zero
  // after Save.
  virtual int AddColumnBreak() = 0;
  // Lays every page of the document out `nWidth` by `nHeight` twips (w:pgSz, §17.6.13), as the
  // source's pages are, instead of A4 portrait; the margins stay half an inch. Taken only before
  // the first paragraph, table or section break, for a size from 2 to 22 inches either way (Word's
  // largest page). Zero otherwise.
  virtual int SetPageSize(std::int32_t nWidth, std::int32_t nHeight) = 0;

  // Appends a paragraph to the header (kDocxHeader) or the footer (kDocxFooter) that every page
  // of the document shows, as AddParagraph does to the body. Pictures are not taken in these
  // paragraphs. Null on failure or for another part.
  virtual vel_IDocxParagraph* AddHeaderParagraph(std::int32_t nPart, const stParaIndent* pIndent,
                                                 const stParaSpacing* pSpacing,
                                                 const char* pszAlign) = 0;

 protected:
  ~vel_IDocx() = default;
};

enum : std::int32_t { kDocxLinkExternal = 0, kDocxLinkBookmark = 1 };
enum : std::int32_t { kDocxHeader = 0, kDocxFooter = 1 };

extern "C" {
// Process-wide set-up and tear-down; documents may be made between them. Docx_Init returns 1.
SCRIBA_API int Docx_Init();
SCRIBA_API void Docx_Fini();
// Makes a document to be written at `pszPath` (UTF-16, zero-terminated). Zero when the path is
// empty, its folder does not exist or is not writable, or the spool cannot be made.
SCRIBA_API int Docx_Create(vel_IDocx** ppDocx, const char16_t* pszPath);
// The threads the document may use while it is built (the caller's counted): with 2 or more the
// paragraph text is compressed on a thread of its own beside the caller's. The file written is
// the same byte for byte. Null is ignored.
SCRIBA_API void Docx_SetThreads(vel_IDocx* pDocx, std::int32_t nThreads);
// Destroys a document (and every paragraph and picture object it still holds). Null is ignored.
// A document never saved leaves no file.
SCRIBA_API void Docx_Delete(vel_IDocx* pDocx);
}
