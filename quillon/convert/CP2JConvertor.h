// The JPEG page convertor (output type 2): every page handed over becomes one JPEG file named
// "<prefix>_页面_<number>.jpg", where the prefix is the output folder plus the PDF's base name and
// the number is the page's number in the document (SetPageNumber; without it the page's position
// + 1), at least four digits. Pages are rendered by the PDF library (folium: a document it did not
// open gets no pages), compressed at quality 100 from its RGB rows and written in one piece;
// nothing is held between pages, so EndDoc has nothing to do and a stopped job keeps the files
// written so far. Given a plan of the pages to come and more than one thread, pages ahead are
// rendered and compressed on helper threads (each on a copy of the document) while the files are
// still written here, in page order, by ConvertPage: the same files and page results as page by
// page, with at most four compressed pages per thread waiting.
//
// The document is borrowed from BeginDoc to EndDoc; the helpers end with EndDoc or the convertor.
// A page that does not render, or would render larger than isSanePageSize allows, is refused
// (never clamped) and gets no file; an older file of the same name then stays as it was.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "quillon/convert/Convertor.h"

namespace quillon::convert {

// Largest page image the convertor accepts, in pixels per side and in total. A side beyond the
// JPEG format's limit cannot be encoded; the pixel cap (480 MB of 24-bit pixels) keeps a page's
// rendering to about half a gigabyte. It admits A0 at 300 dpi (140 Mpx) and A4 or Letter at
// 1200 dpi (139 and 135 Mpx), and refuses a 200-inch square (the largest page PDF allows) at
// 150 dpi, which is 900 Mpx.
constexpr int kMaxJpegSide = 65500;
constexpr std::int64_t kMaxPagePixels = 160LL * 1024 * 1024;

// True when a width x height page image is within the bounds above.
bool isSanePageSize(int width, int height);

}  // namespace quillon::convert

class CP2JConvertor : public CConvertor {
 public:
  CP2JConvertor();
  ~CP2JConvertor() override;

  // Returns 1 with the document kept; 0 (nothing kept, every page skipped) when `pDoc` or `pItem`
  // is null or the output name does not fit kMaxPath code units.
  int BeginDoc(vel_IPdfDoc* pDoc, const ConvertItem* pItem, char16_t* pszOutFolder) override;
  void EndDoc() override;
  // Renders the page (the number of SetPageNumber, else nIndex + 1) and writes its file. The page
  // record only serves to refuse an absurd page size before rendering (it may be null); the
  // is-last flag is not used. Always 0.
  int ConvertPage(int nIndex, stPdfPage* pPage, int bIsLast) override;
  void SetPageNumber(int nPage) override { m_nPageNumber = nPage; }
  // Starts the helpers when `threads` > 1; the plan is followed while ConvertPage brings its
  // pages in order.
  void PlanPages(const std::vector<std::int32_t>& numbers, const std::vector<stPdfPage*>& pages,
                 int threads) override;
  bool LastPageFailed(PageFault* pFault) const override;
  // CreateFailed after a failed BeginDoc; WriteFailed when pages failed to be written and none
  // was; else Written (each page's own failure is told by LastPageFailed).
  OutputResult Result() const override;

  const char16_t* NamePrefix() const { return m_szNamePrefix; }

  // "<prefix>_页面_%04d.jpg" for page `nNumber` (1-based).
  static std::u16string PageFileName(const char16_t* pszPrefix, int nNumber);

 private:
  // A page rendered and compressed, not yet written.
  struct EncodedPage {
    bool ok = false;
    std::vector<std::uint8_t> jpeg;
  };
  class PagePool;
  static EncodedPage encodePage(vel_IPdfDoc* pDoc, int number, bool sane);
  void writePage(int number, const EncodedPage& page);

  vel_IPdfDoc* m_pDoc = nullptr;
  std::vector<std::int32_t> m_planNumbers;
  std::size_t m_planNext = 0;  // the plan's entry the next ConvertPage should bring
  std::unique_ptr<PagePool> m_pool;
  char16_t m_szNamePrefix[kMaxPath] = {};
  int m_nPageNumber = 0;  // 0: none given for the next page
  bool m_bLastFailed = false;
  PageFault m_lastFault = PageFault::Convert;
  bool m_bBegun = false;
  int m_nWritten = 0;
  bool m_bWriteFailed = false;
};
