// folium: the PDF library. It opens PDF files, delivers each page as positioned lines and items,
// and renders pages into bitmap objects. Nothing outside folium parses PDF or sees a MuPDF type.
//
// Records are owned by the library: a page record and everything it points to stay valid until
// ReleasePage (or FreeDoc, which releases every page still loaded). Callers may reorder the two
// pointer arrays (ppLines, ppItems) in place; entries may be null. Coordinates are 32-bit floats
// in points, y growing downwards, after the page's rotation.
//
// No entry point throws or longjmps; every failure is a zero result.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/bitmap.h"

// Windows exports what is marked, as the hidden default visibility does on Linux.
#if defined(FOLIUM_BUILDING) && defined(_WIN32)
#define FOLIUM_API __attribute__((dllexport))
#elif defined(FOLIUM_BUILDING)
#define FOLIUM_API __attribute__((visibility("default")))
#else
#define FOLIUM_API
#endif

struct stPdfLine;
struct stPdfItem;

struct stPdfPage {
  float left;
  float top;  // not read by the system
  float right;
  float bottom;
  std::int32_t nLines;
  stPdfLine** ppLines;
};

struct stPdfLine {
  float left;
  float top;
  float right;
  float bottom;
  std::int32_t nItems;
  stPdfItem** ppItems;
};

enum : std::int32_t { kPdfItemText = 0, kPdfItemImage = 1 };

struct stPdfItem {
  std::int32_t type;  // kPdfItemText or kPdfItemImage
  float left;
  float top;
  float right;
  float bottom;
  void* pData;  // stPdfText* or stPdfImage*
};

struct stPdfText {
  char szFont[32];        // font name without subset prefix, NUL-terminated
  double dSize;           // font size in points
  std::uint32_t nFlags;   // kPdfText* bits, as the font itself declares
  std::uint32_t nColour;  // the colour the page fills the text with, 0x00BBGGRR (0 black)
  std::int32_t nChars;
  char16_t chars[1];  // nChars UTF-16 code units; no terminator is relied on
};

enum : std::uint32_t {
  kPdfTextBold = 1,
  kPdfTextItalic = 2,
  kPdfTextFixedPitch = 4,  // monospaced
  kPdfTextSerif = 8,
  kPdfTextHasPanose = 16,  // GetPageFontPanose has a number for this run's font
};

struct stPdfImage {
  std::int32_t width;   // pixels
  std::int32_t height;  // pixels
  std::int32_t nBytes;
  std::uint8_t bytes[1];  // nBytes of an encoded JPEG or PNG image
};

// Where the page draws with vector paths (GetPagePaths): page units, y down, like the lines.
struct stPdfPath {
  float left;
  float top;
  float right;
  float bottom;
  std::uint32_t nKind;    // kPdfPath* bits
  std::uint32_t nColour;  // a fill's colour, 0x00BBGGRR; 0 for strokes, shadings and text
};

enum : std::uint32_t {
  kPdfPathFill = 1,           // a filled path or a shading
  kPdfPathStroke = 2,         // a stroked path
  kPdfPathStraight = 4,       // only horizontal and vertical segments (rules, borders, boxes)
  kPdfPathInvisibleText = 8,  // not a path: text drawn invisibly (render mode 3)
};

// A straight line or a filled box the page draws (GetPageRules): the pieces table rules, cell
// frames and cell shading are made of. Page units, y down.
struct stPdfRule {
  float left;
  float top;
  float right;
  float bottom;
  float width;            // a line's stroke width; 0 for a filled box
  std::uint32_t nColour;  // 0x00BBGGRR
  std::uint32_t nKind;    // kPdfRule*
};

enum : std::uint32_t {
  kPdfRuleLine =
      1,  // one horizontal or vertical segment of a stroked path; the box holds its width
  kPdfRuleFill = 2,  // one axis-aligned box of a filled path
};

// What a page puts in ink (GetPageInk), counted while it is read: enough to tell a scanned page
// from a page of text without looking at a pixel.
struct stPdfInk {
  std::int32_t nVisibleGlyphs;    // glyphs filled or stroked
  std::int32_t nInvisibleGlyphs;  // glyphs drawn invisibly (render mode 3: a scan's text layer)
  std::int32_t nImages;           // images drawn on the page (image masks included)
  float fImageCover;  // the images' area inside the page over the page's area (may pass 1 where
                      // images overlap)
  float fImageDpi;    // the images' own resolution as drawn (pixels per inch); 0 without images
};

// How a page reads, by PdfPageKindOf.
enum : std::int32_t {
  kPdfPageText = 0,       // text the PDF draws (or nothing at all): read as it is
  kPdfPageScan = 1,       // images cover it and it draws almost no text: to be recognised
  kPdfPageTextLayer = 2,  // a scan carrying its own invisible text: that text is read as it is
};

// One line of text a caller gives a page (SetPageTextLines): a single run in one font.
struct stPdfTextLine {
  float left;
  float top;
  float right;
  float bottom;
  double dSize;          // points
  const char* pszFont;   // at most 31 bytes are kept
  std::uint32_t nFlags;  // kPdfText* bits
  const char16_t* pChars;
  std::int32_t nChars;
};

class vel_IPdfDoc {
 public:
  // Loads page `page` (1-based). Nonzero with *ppPage set on success.
  virtual int LoadPage(int page, stPdfPage** ppPage) = 0;
  virtual void ReleasePage(stPdfPage* pPage) = 0;
  // Renders page `page` (1-based) at the library's resolution into a new 24-bit bitmap object;
  // *phBitmap receives its handle, which the caller deletes. Width and height are the bitmap's.
  // The device arguments are not used and may be null. Nonzero on success.
  virtual int RenderPage(void* hdc, int page, int* pWidth, int* pHeight, void* hRefDc,
                         platform::HBitmap* phBitmap) = 0;
  virtual int GetPageCount() = 0;

 protected:
  ~vel_IPdfDoc() = default;  // documents are closed with FreeDoc, never deleted
};

// Why LoadDocEx failed. The set is closed; callers map it to their own messages.
enum : std::int32_t {
  kFoliumOk = 0,
  kFoliumNoFile = 1,    // the file is missing or cannot be read
  kFoliumNotPdf = 2,    // empty, or no PDF header and nothing MuPDF could repair
  kFoliumDamaged = 3,   // a PDF header, but no usable page tree
  kFoliumPassword = 4,  // encrypted, and no password (or a wrong one) was given
  kFoliumNoMemory = 5,
};

// What LoadPage puts into a page's lines. Images cost their encoded bytes (a PNG encode for every
// non-JPEG image) on every page load; output kinds that never read them can switch them off.
enum : std::int32_t { kFoliumImagesNone = 0, kFoliumImagesEncoded = 1 };
// Whether LoadPage keeps a page's lines at all (SetDocPageLines), and how: kFoliumLinesPacked
// holds them in about half the memory, laid out only between OpenPageLines and ClosePageLines.
// kFoliumLinesBox does not read the page's contents at all: the page is its box.
enum : std::int32_t {
  kFoliumLinesNone = 0,
  kFoliumLinesKept = 1,
  kFoliumLinesPacked = 2,
  kFoliumLinesBox = 3,
};

extern "C" {
// Opens the PDF file at `pszPath` (UTF-16, zero-terminated). Nonzero with *ppDoc on success.
FOLIUM_API int LoadDoc(const char16_t* pszPath, vel_IPdfDoc** ppDoc);
// Closes a document of LoadDoc; every page still loaded is released first. Null is ignored.
FOLIUM_API void FreeDoc(vel_IPdfDoc* pDoc);

// LoadDoc with a password (UTF-8, may be null or empty) and the reason of a failure in *pnStatus
// (may be null). A document without encryption ignores the password.
FOLIUM_API int LoadDocEx(const char16_t* pszPath, const char* pszPassword, vel_IPdfDoc** ppDoc,
                         std::int32_t* pnStatus);

// Receives the pixels of RenderPageRgb: `nHeight` rows of 3 * `nWidth` bytes (red, green, blue),
// top row first, each `nStride` bytes after the one before, valid only during the call. Returns
// nonzero when it took the page. Must not throw.
typedef int (*PdfRgbRowsFn)(void* pUser, const std::uint8_t* pRgb, std::int32_t nWidth,
                            std::int32_t nHeight, std::ptrdiff_t nStride);
// RenderPage without the bitmap object: page `page` (1-based) is rendered at the library's
// resolution and its pixels handed to `pfnRows` (with `pUser`), so a caller that only reads them
// needs no copy. 1 when the page rendered and pfnRows returned nonzero, else 0 (GetLastPageStatus
// tells how it ended); -1, with nothing rendered, when `pDoc` is not a document of this library
// (a caller's own vel_IPdfDoc): RenderPage is the way to render it.
FOLIUM_API int RenderPageRgb(vel_IPdfDoc* pDoc, int page, PdfRgbRowsFn pfnRows, void* pUser);

// Opens another copy of the open document `pDoc` for another thread (a document is used by one
// thread at a time): the same file and password, the same pages. The copies share the memory
// ceiling of the document they came from, and AbortDoc on any of them aborts them all. Each copy
// is closed with FreeDoc, its pages released by itself. Any thread may call it while `pDoc` is in
// use. Nonzero with *ppCopy on success; zero when the file cannot be opened again or changed, or
// `pDoc` is not a document of this library.
FOLIUM_API int CloneDoc(vel_IPdfDoc* pDoc, vel_IPdfDoc** ppCopy);

// Hands every page `pFrom` holds to `pDoc` (typically a copy's pages to the document it was made
// from): they are released through `pDoc` from then on, and `pFrom` may be closed without them.
// Neither document may be in use on another thread. Nonzero when every page moved; zero (nothing
// moved) when there is no memory for it or either is not a document of this library.
FOLIUM_API int AdoptPages(vel_IPdfDoc* pDoc, vel_IPdfDoc* pFrom);

// Whether the later LoadPage calls of `pDoc` (and of copies made from it afterwards) keep the
// page's lines (default kFoliumLinesKept). Without them a page is its box alone (nLines 0), for
// output that only renders pages; it is still read in full, so it fails to load exactly where it
// would with its lines. Box: the page is its box alone and its contents are left for rendering
// to read, so a page costs one pass over its contents (the render's); it fails to load only
// where the page itself cannot be found or bounded, and a fault in its contents shows when it is
// rendered. Packed, a page shows no lines (nLines 0) until OpenPageLines, for a
// caller that holds many pages and reads one at a time. Null, or a document not of this library,
// is ignored.
FOLIUM_API void SetDocPageLines(vel_IPdfDoc* pDoc, std::int32_t nMode);
// What later LoadPage calls of `pDoc` read of its pages' images, kFoliumImagesNone or
// kFoliumImagesEncoded (the default; any other value is taken for it). Without them a page's
// pictures are neither read nor decoded, and a render first empties the document's store of the
// stand-ins they left. Copies made afterwards inherit the mode. A document not of this library
// is ignored, and reads as kFoliumImagesEncoded.
FOLIUM_API void SetDocPageImages(vel_IPdfDoc* pDoc, std::int32_t nMode);
FOLIUM_API std::int32_t GetDocPageImages(vel_IPdfDoc* pDoc);
// Lays out the lines of a page loaded packed: ppLines and nLines are the page's, exactly as
// without packing, until ClosePageLines (or ReleasePage). Nonzero when they are there, at once
// for a page loaded otherwise or by a caller's own document; zero for null or when memory ran
// out. Any thread, while no other uses that page.
FOLIUM_API int OpenPageLines(stPdfPage* pPage);
// Frees what OpenPageLines laid out; the page is packed again (nLines 0). Nothing for a page
// loaded otherwise or not of LoadPage.
FOLIUM_API void ClosePageLines(stPdfPage* pPage);

// Makes the page loads and renders of `pDoc` give up, the one under way at the next point MuPDF
// checks (between the operators of a page's contents) and every later one at once: they fail as
// a page that cannot be read. For a caller that stops converting the document and only closes it
// afterwards. Any thread may call it while the document is open; null is ignored. Work that MuPDF
// does not interrupt (the repair of a damaged file) runs on to its end.
FOLIUM_API void AbortDoc(vel_IPdfDoc* pDoc);

// MuPDF warnings while opening the document and loading its pages so far (repairs, broken
// objects): a nonzero count means the file is damaged even though it opened.
FOLIUM_API std::int32_t GetDocWarningCount(vel_IPdfDoc* pDoc);
// Warnings raised while loading this one page.
FOLIUM_API std::int32_t GetPageWarningCount(const stPdfPage* pPage);
// How the document's last LoadPage or RenderPage ended: kFoliumOk, kFoliumNoMemory (the page
// needed more than the document's memory ceiling, or the machine ran out) or kFoliumDamaged (any
// other failure). kFoliumNoFile for a null document.
FOLIUM_API std::int32_t GetLastPageStatus(vel_IPdfDoc* pDoc);

// The PANOSE number (10 bytes, from the font program's OS/2 table) of the page's font named
// `pszFont` (as an stPdfText of the page names it) into pPanose. Nonzero when the PDF embeds that
// font and its program gives a number; otherwise zero and pPanose is left alone.
FOLIUM_API int GetPageFontPanose(const stPdfPage* pPage, const char* pszFont,
                                 std::uint8_t* pPanose);

// The paths the page draws, in drawing order, *pnCount of them; null with 0 when there are none
// or the page is not one of LoadPage. Recorded only while page images are on
// (kFoliumImagesEncoded). Valid until the page is released.
FOLIUM_API const stPdfPath* GetPagePaths(const stPdfPage* pPage, std::int32_t* pnCount);

// The straight lines and filled boxes of the page's straight paths, in drawing order, *pnCount of
// them (at most kPdfMaxRules: a page drawn with more is a drawing, not a table); null with 0 when
// there are none. Recorded, and valid, as GetPagePaths.
FOLIUM_API const stPdfRule* GetPageRules(const stPdfPage* pPage, std::int32_t* pnCount);
inline constexpr std::int32_t kPdfMaxRules = 20000;

// Renders the part `box` (page units: left, top, right, bottom) of page `page` (1-based) of
// `pDoc` at `nDpi` into a PNG that states that resolution; *ppPng receives bytes to be freed with
// FreePageArea, *pnBytes their count. Nonzero on success.
FOLIUM_API int RenderPageArea(vel_IPdfDoc* pDoc, int page, const float* box, std::int32_t nDpi,
                              std::uint8_t** ppPng, std::int32_t* pnBytes);
FOLIUM_API void FreePageArea(std::uint8_t* pPng);

// What page `pPage` (of LoadPage) draws in ink into *pInk. Nonzero on success; zero for null or a
// page not of this library.
FOLIUM_API int GetPageInk(const stPdfPage* pPage, stPdfInk* pInk);
// The rule telling a scanned page from the page's ink and its size (points): kPdfPage*.
FOLIUM_API std::int32_t PdfPageKindOf(const stPdfInk* pInk, float fWidth, float fHeight);

// Renders page `page` (1-based) of `pDoc` at `nDpi` (18..1200) in eight-bit grey and hands the
// pixels to `pfnRows`: `nHeight` rows of `nWidth` bytes, top row first, `nStride` apart, valid
// only during the call; pixel (x, y) covers page point (fLeft + x * 72 / nDpi, fTop + y * 72 /
// nDpi). 1 when the page rendered and pfnRows returned nonzero, else 0 (AbortDoc ends it too).
typedef int (*PdfGrayRowsFn)(void* pUser, const std::uint8_t* pGray, std::int32_t nWidth,
                             std::int32_t nHeight, std::ptrdiff_t nStride, float fLeft, float fTop);
FOLIUM_API int RenderPageGray(vel_IPdfDoc* pDoc, int page, std::int32_t nDpi, PdfGrayRowsFn pfnRows,
                              void* pUser);

// Gives page *ppPage of `pDoc` (which loaded it) the `nLines` lines `pLines` in place of every
// line it had, text and images (a recognised scan: its words replace the picture of them). The
// page's box, ink, paths and loading mode stay. *ppPage receives the new record and the old one
// is released. Nonzero on success; zero, with the page untouched, when memory ran out or the
// page is not one of `pDoc`.
FOLIUM_API int SetPageTextLines(vel_IPdfDoc* pDoc, stPdfPage** ppPage, const stPdfTextLine* pLines,
                                std::int32_t nLines);

// Library settings, process-wide and safe to change from any thread. The resolution applies to
// every later RenderPage (default 150, clamped to 18..1200).
FOLIUM_API void SetRenderResolution(std::int32_t nDpi);
FOLIUM_API std::int32_t GetRenderResolution();
// The memory ceiling of each document opened from now on, in bytes (0: none): what MuPDF
// allocates for one document (parsing, decoded images, page bitmaps) may not pass it, so a
// decompression bomb or a giant page fails with kFoliumNoMemory instead of exhausting the
// machine. Default: a quarter of the physical memory.
FOLIUM_API void SetMemoryLimit(std::uint64_t nBytes);
FOLIUM_API std::uint64_t GetMemoryLimit();
// What each document opened from now on keeps of the fonts, images and decoded pictures its pages
// used, for its later pages to reuse, in bytes (at least 64 KB; default 16 MB). Copies of a
// document keep what it keeps. Rendering reuses much of the pages just before; reading text
// needs the fonts alone, and the rest only takes memory while the pages are held.
FOLIUM_API void SetResourceCache(std::uint64_t nBytes);
FOLIUM_API std::uint64_t GetResourceCache();
}

// ---- Links and the outline ----------------------------------------------------------------

// A link annotation of a page: the area that follows it (page units, y down, like the lines) and
// where it leads. A run of text that lies across the edge of a link is cut there, so every text
// item lies wholly inside one link or outside all.
struct stPdfLink {
  float left;
  float top;
  float right;
  float bottom;
  const char* pszUri;  // a link out of the document: its address (UTF-8); null for one inside it
  std::int32_t nPage;  // a link inside: the page it leads to (1-based); 0 when it leads nowhere
  float y;             // a link inside: the top of the place it shows on that page; -1: the top
};

// An entry of the document's outline (its bookmarks), in the order a reader lists them.
struct stPdfOutlineItem {
  const char* pszTitle;  // UTF-8, NUL-terminated, maybe empty
  std::int32_t nLevel;   // 1 for the top level
  std::int32_t nPage;    // 1-based; 0 when the entry leads to no page of the document
  float y;               // as stPdfLink::y
};

extern "C" {
// The link annotations of a page, *pnCount of them; null with 0 when it has none or the page is
// not one of LoadPage. Read whenever a page's lines are (not with kFoliumLinesNone). Valid until
// the page is released.
FOLIUM_API const stPdfLink* GetPageLinks(const stPdfPage* pPage, std::int32_t* pnCount);
// The document's outline, read once on first call, *pnCount entries; null with 0 when it has
// none, it cannot be read, or `pDoc` is not a document of this library. Valid until FreeDoc.
// Not at the same time as another call on the same document.
FOLIUM_API const stPdfOutlineItem* GetDocOutline(vel_IPdfDoc* pDoc, std::int32_t* pnCount);
}
