// One open PDF document: its own MuPDF context, the fz_document, and the pages handed out.
// Used by one thread at a time; different documents may be used on different threads at once, and
// a document read by several threads is opened once per thread (clone), the copies sharing one
// DocFamily.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "folium/AreaRenderer.h"
#include "folium/DocFamily.h"
#include "folium/FzPtr.h"
#include "folium/MupdfContext.h"
#include "folium/PageLinks.h"
#include "folium/PageRecord.h"
#include "folium/folium.h"

namespace folium {

class PdfDocument final : public vel_IPdfDoc {
 public:
  // Opens `path` (UTF-8). Never throws MuPDF errors; std::bad_alloc only. On failure returns null
  // and sets *status to one of the kFolium codes.
  static std::unique_ptr<PdfDocument> open(const std::string& path, const char* password,
                                           std::int32_t* status);
  // Another copy of this document for another thread: the same file and password, sharing this
  // one's memory ceiling and abort. Any thread may call it while this document is in use. Null
  // when the file cannot be opened again or no longer has the same number of pages.
  std::unique_ptr<PdfDocument> clone() const;
  ~PdfDocument();

  int LoadPage(int page, stPdfPage** ppPage) override;
  void ReleasePage(stPdfPage* pPage) override;
  int RenderPage(void* hdc, int page, int* pWidth, int* pHeight, void* hRefDc,
                 platform::HBitmap* phBitmap) override;
  int GetPageCount() override { return m_pageCount; }
  // Takes over every page `other` holds: they are released through this document from now on,
  // and `other` may close. A page is a record of its own, tied to no MuPDF object. False (nothing
  // moved) when there is no memory to index them here.
  bool adoptPages(PdfDocument& other) noexcept;

  // Receives a rendered page: rows of packed red-green-blue bytes, top row first, `stride` bytes
  // apart, valid during the call. False: the page counts as not rendered.
  using RgbSink =
      std::function<bool(const std::uint8_t* rgb, int width, int height, std::ptrdiff_t stride)>;
  // Renders page `page` (1-based) at the library's resolution and hands the pixels to `sink`.
  // Nonzero when the page rendered and the sink took it; lastPageStatus tells the rest.
  int renderRgb(int page, const RgbSink& sink);

  // Receives a grey rendering: rows of one byte a pixel, and the page point of pixel (0, 0).
  using GraySink = std::function<bool(const std::uint8_t* gray, int width, int height,
                                      std::ptrdiff_t stride, float left, float top)>;
  // Renders page `page` (1-based) at `dpi` in grey for `sink`; as renderRgb otherwise.
  int renderGray(int page, int dpi, const GraySink& sink);
  // Replaces the lines of `page` (one of this document's) by `lines`, keeping its box, ink, paths
  // and packing: the new record, or null (nothing changed) when `page` is not ours. Throws
  // std::bad_alloc only.
  stPdfPage* replaceLines(stPdfPage* page, std::vector<LayoutLine> lines);

  // What later page loads keep of the lines, a kFoliumLines* mode (copies made afterwards
  // inherit it).
  void setLinesMode(std::int32_t mode) { m_linesMode = mode; }
  // What later page loads read of the pages' images, a kFoliumImages* mode (copies made
  // afterwards inherit it).
  void setImagesMode(std::int32_t mode) { m_imagesMode = mode; }
  std::int32_t imagesMode() const { return m_imagesMode; }
  std::int32_t warningCount() const { return m_context.warningCount(); }
  // Page `page` (1-based), the part `box` as a PNG at `dpi` (AreaRenderer.h); empty on failure.
  std::vector<std::uint8_t> renderArea(int page, fz_rect box, int dpi) {
    if (page < 1 || page > m_pageCount) return {};
    return renderAreaPng(m_context.get(), m_doc.get(), page - 1, box, dpi, &m_cookie);
  }
  // Any thread: page loads and renders of this document and its copies give up from now on
  // (MuPDF polls the cookie).
  void abort() { m_family->abort(); }
  // How the last LoadPage or RenderPage ended: kFoliumOk, kFoliumNoMemory (the document's memory
  // ceiling or the machine's memory ran out) or kFoliumDamaged (anything else).
  std::int32_t lastPageStatus() const { return m_lastPageStatus; }
  // The outline, read on the first call (empty when there is none, it cannot be read, or memory
  // ran out). Never throws.
  const std::vector<stPdfOutlineItem>& outline() noexcept;

 private:
  explicit PdfDocument(std::shared_ptr<DocFamily> family);
  static std::unique_ptr<PdfDocument> openIn(std::shared_ptr<DocFamily> family,
                                             const std::string& path, const char* password,
                                             std::int32_t* status);
  // The status of a page call that failed after the ceiling had refused `refusalsBefore`.
  std::int32_t failureSince(std::uint64_t refusalsBefore) const;
  // Ends a page call that threw, from inside its catch: the last page status becomes
  // kFoliumNoMemory for a C++ allocation that failed, else failureSince's; returns 0.
  int failedByException(std::uint64_t refusalsBefore) noexcept;

  std::shared_ptr<DocFamily> m_family;  // before the context: its account outlives the context
  DocContext m_context;
  std::string m_path;
  std::string m_password;
  bool m_hasPassword = false;
  std::int32_t m_linesMode = kFoliumLinesKept;
  std::int32_t m_imagesMode = kFoliumImagesEncoded;
  FzDocument m_doc;
  int m_pageCount = 0;
  fz_cookie m_cookie{};  // MuPDF reads `abort` while it runs a page
  std::int32_t m_lastPageStatus = kFoliumOk;
  std::unordered_map<stPdfPage*, std::unique_ptr<PageRecord>> m_pages;
  bool m_outlineRead = false;
  std::vector<OutlineEntry> m_outlineEntries;  // what m_outline's titles point into
  std::vector<stPdfOutlineItem> m_outline;
};

// Process-wide settings of the library.
int renderResolution();
std::uint64_t memoryLimit();    // bytes per document opened from now on; 0: no ceiling
std::uint64_t resourceCache();  // MuPDF's store of each document opened from now on, in bytes

}  // namespace folium
