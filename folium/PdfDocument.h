// One open PDF document: its own MuPDF context, the fz_document, and the pages handed out.
// Used by one thread at a time; different documents may be used on different threads at once.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "folium/AreaRenderer.h"
#include "folium/FzPtr.h"
#include "folium/MupdfContext.h"
#include "folium/PageRecord.h"
#include "folium/folium.h"

namespace folium {

class PdfDocument final : public vel_IPdfDoc {
 public:
  // Opens `path` (UTF-8). Never throws MuPDF errors; std::bad_alloc only. On failure returns null
  // and sets *status to one of the kFolium codes.
  static std::unique_ptr<PdfDocument> open(const std::string& path, const char* password,
                                           std::int32_t* status);
  ~PdfDocument();

  int LoadPage(int page, stPdfPage** ppPage) override;
  void ReleasePage(stPdfPage* pPage) override;
  int RenderPage(void* hdc, int page, int* pWidth, int* pHeight, void* hRefDc,
                 platform::HBitmap* phBitmap) override;
  int GetPageCount() override { return m_pageCount; }

  std::int32_t warningCount() const { return m_context.warningCount(); }
  // Page `page` (1-based), the part `box` as a PNG at `dpi` (AreaRenderer.h); empty on failure.
  std::vector<std::uint8_t> renderArea(int page, fz_rect box, int dpi) {
    if (page < 1 || page > m_pageCount) return {};
    return renderAreaPng(m_context.get(), m_doc.get(), page - 1, box, dpi, &m_cookie);
  }
  // Any thread: page loads and renders give up from now on (MuPDF polls the cookie).
  void abort() { m_cookie.abort = 1; }
  // How the last LoadPage or RenderPage ended: kFoliumOk, kFoliumNoMemory (the document's memory
  // ceiling or the machine's memory ran out) or kFoliumDamaged (anything else).
  std::int32_t lastPageStatus() const { return m_lastPageStatus; }

 private:
  PdfDocument();
  // The status of a page call that failed after the ceiling had refused `refusalsBefore`.
  std::int32_t failureSince(std::uint64_t refusalsBefore) const;

  DocContext m_context;
  FzDocument m_doc;
  int m_pageCount = 0;
  fz_cookie m_cookie{};  // MuPDF reads `abort` while it runs a page
  std::int32_t m_lastPageStatus = kFoliumOk;
  std::unordered_map<stPdfPage*, std::unique_ptr<PageRecord>> m_pages;
};

// Process-wide settings of the library.
int renderResolution();
bool pageImagesWanted();
std::uint64_t memoryLimit();  // bytes per document opened from now on; 0: no ceiling

}  // namespace folium
