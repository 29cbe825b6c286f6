// The JPEG page convertor. The window system's device contexts have no counterpart here: the
// library's pixels are compressed as it hands them over.
#include "quillon/convert/CP2JConvertor.h"

#include <climits>
#include <cstdio>
#include <vector>

#include "quillon/convert/FileReplace.h"
#include "quillon/convert/JpegEncoder.h"
#include "quillon/convert/OrderedWork.h"
#include "quillon/convert/OutputName.h"

using namespace quillon::convert;

namespace {

// The pixel size the page record's box gives at the library's resolution, checked before the
// page is rendered: an absurd page (a 200-inch square is 30000 x 30000 pixels at 150 dpi) would
// exhaust memory in the renderer long before its bitmap reached the size check.
bool pageBoxIsSane(const stPdfPage* pPage) {
  if (pPage == nullptr)
    return true;  // nothing to predict from; the rendered size is checked anyway
  const double scale = GetRenderResolution() / 72.0;
  const double w = (static_cast<double>(pPage->right) - pPage->left) * scale;
  const double h = (static_cast<double>(pPage->bottom) - pPage->top) * scale;
  if (!(w < kMaxJpegSide + 2.0 && h < kMaxJpegSide + 2.0)) return false;  // also NaN
  // One pixel of rounding slack on each side.
  return (w - 1) * (h - 1) <= static_cast<double>(kMaxPagePixels);
}

// Compressed pages that may wait to be written, per thread.
constexpr std::size_t kWaitingPagesPerThread = 4;

// A copy of the document for one helper thread, closed when the helper ends.
struct DocCopy {
  vel_IPdfDoc* doc = nullptr;
  ~DocCopy() { FreeDoc(doc); }
};

}  // namespace

bool quillon::convert::isSanePageSize(int width, int height) {
  if (width <= 0 || height <= 0 || width > kMaxJpegSide || height > kMaxJpegSide) return false;
  return static_cast<std::int64_t>(width) * height <= kMaxPagePixels;
}

class CP2JConvertor::PagePool : public OrderedWork<EncodedPage> {
 public:
  using OrderedWork<EncodedPage>::OrderedWork;
};

CP2JConvertor::CP2JConvertor() = default;
CP2JConvertor::~CP2JConvertor() = default;

void CP2JConvertor::PlanPages(const std::vector<std::int32_t>& numbers,
                              const std::vector<stPdfPage*>& pages, int threads) {
  m_pool.reset();
  m_planNumbers.clear();
  m_planNext = 0;
  if (m_pDoc == nullptr || threads < 2 || numbers.size() < 2 || pages.size() != numbers.size()) {
    return;
  }
  try {
    std::vector<bool> sane(pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) sane[i] = pageBoxIsSane(pages[i]);
    vel_IPdfDoc* doc = m_pDoc;
    auto own = [doc, numbers, sane](std::size_t t) { return encodePage(doc, numbers[t], sane[t]); };
    auto maker = [doc, numbers, sane]() -> PagePool::Worker {
      auto copy = std::make_shared<DocCopy>();
      if (CloneDoc(doc, &copy->doc) == 0) return {};
      return [copy, numbers, sane](std::size_t t) {
        return encodePage(copy->doc, numbers[t], sane[t]);
      };
    };
    m_planNumbers = numbers;
    // A waiting page is only its compressed bytes: a few per thread let a helper go on while
    // this thread still renders or writes a page of its own.
    m_pool = std::make_unique<PagePool>(numbers.size(),
                                        kWaitingPagesPerThread * static_cast<std::size_t>(threads),
                                        threads - 1, std::move(own), std::move(maker));
  } catch (...) {
    // Out of memory for the plan: page by page, as without one.
    m_pool.reset();
    m_planNumbers.clear();
  }
}

int CP2JConvertor::BeginDoc(vel_IPdfDoc* pDoc, const ConvertItem* pItem, char16_t* pszOutFolder) {
  m_pDoc = nullptr;
  m_bBegun = false;
  m_nWritten = 0;
  m_bWriteFailed = false;
  if (pDoc == nullptr || pItem == nullptr || pszOutFolder == nullptr) return 0;
  // Without a prefix the pages would land in the working folder under bare numbers: no document
  // is kept then, so every page is skipped.
  if (!MakeOutputBase(pItem->path, pszOutFolder, m_szNamePrefix, kJpegMinSuffixLength)) return 0;
  m_pDoc = pDoc;
  m_bBegun = true;
  return 1;
}

void CP2JConvertor::EndDoc() {
  // No output stays open between pages. The helpers end before the borrowed document is
  // forgotten, since the job closes it next.
  m_pool.reset();
  m_pDoc = nullptr;
}

std::u16string CP2JConvertor::PageFileName(const char16_t* pszPrefix, int nNumber) {
  return JpegPageFileName(pszPrefix, nNumber);
}

OutputResult CP2JConvertor::Result() const {
  if (!m_bBegun) return OutputResult::CreateFailed;
  return m_bWriteFailed && m_nWritten == 0 ? OutputResult::WriteFailed : OutputResult::Written;
}

bool CP2JConvertor::LastPageFailed(PageFault* pFault) const {
  if (m_bLastFailed && pFault != nullptr) *pFault = m_lastFault;
  return m_bLastFailed;
}

// Compresses the rendered rows of one page, refusing a size that isSanePageSize does not allow.
static int compressRows(void* user, const std::uint8_t* rgb, std::int32_t width,
                        std::int32_t height, std::ptrdiff_t stride) {
  auto& jpeg = *static_cast<std::vector<std::uint8_t>*>(user);
  if (!isSanePageSize(width, height)) return 0;
  return compressRgbToJpeg(rgb, width, height, jpeg, stride) ? 1 : 0;
}

CP2JConvertor::EncodedPage CP2JConvertor::encodePage(vel_IPdfDoc* pDoc, int number, bool sane) {
  EncodedPage page;
  if (!sane) return page;
  // The library's pixels are compressed where they lie: no copy of the page is made. A document
  // the library did not open (-1) renders nothing here, like a page that does not render.
  page.ok = RenderPageRgb(pDoc, number, compressRows, &page.jpeg) == 1;
  if (!page.ok) page.jpeg = {};
  return page;
}

void CP2JConvertor::writePage(int number, const EncodedPage& page) {
  if (!page.ok) return;
  try {
    if (writeFileReplacing(PageFileName(m_szNamePrefix, number), page.jpeg.data(),
                           page.jpeg.size())) {
      m_bLastFailed = false;
      ++m_nWritten;
    } else {
      m_lastFault = PageFault::Write;
      m_bWriteFailed = true;
    }
  } catch (...) {
    // No memory for the file's name: the page is not written.
  }
}

int CP2JConvertor::ConvertPage(int nIndex, stPdfPage* pPage, int bIsLast) {
  (void)bIsLast;
  const int number = m_nPageNumber > 0 ? m_nPageNumber : nIndex + 1;
  m_nPageNumber = 0;
  m_bLastFailed = true;
  m_lastFault = PageFault::Convert;
  if (m_pDoc == nullptr || nIndex < 0 || number <= 0 || number == INT_MAX) return 0;
  if (m_pool != nullptr && m_planNext < m_planNumbers.size() &&
      static_cast<std::size_t>(nIndex) == m_planNext && m_planNumbers[m_planNext] == number) {
    writePage(number, m_pool->take(m_planNext++));
    return 0;
  }
  // Off the plan: this page alone, as without one.
  m_pool.reset();
  writePage(number, encodePage(m_pDoc, number, pageBoxIsSane(pPage)));
  return 0;
}
