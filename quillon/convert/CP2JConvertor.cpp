// The JPEG page convertor. The window system's device contexts have no counterpart here: the
// library renders into a bitmap object, whose pixels are read directly; a depth other than 24
// bits goes through the same conversion a block copy into a 24-bit section performs.
#include "quillon/convert/CP2JConvertor.h"

#include <climits>
#include <cstdio>
#include <vector>

#include "platform/bitmap.h"

#include "quillon/convert/DibPixels.h"
#include "quillon/convert/FileReplace.h"
#include "quillon/convert/JpegEncoder.h"
#include "quillon/convert/OutputName.h"

using namespace quillon::convert;

namespace {

// The pixel size the page record's box gives at the library's resolution, checked before the
// page is rendered: an absurd page (a 200-inch square is 30000 x 30000 pixels at 150 dpi) would
// exhaust memory in the renderer long before its bitmap reached the size check.
bool pageBoxIsSane(const stPdfPage* pPage) {
  if (pPage == nullptr) return true;  // nothing to predict from; the bitmap is checked anyway
  const double scale = GetRenderResolution() / 72.0;
  const double w = (static_cast<double>(pPage->right) - pPage->left) * scale;
  const double h = (static_cast<double>(pPage->bottom) - pPage->top) * scale;
  if (!(w < kMaxJpegSide + 2.0 && h < kMaxJpegSide + 2.0)) return false;  // also NaN
  // One pixel of rounding slack on each side.
  return (w - 1) * (h - 1) <= static_cast<double>(kMaxPagePixels);
}

// Reads the rendered bitmap (any depth) as 24 bits and builds the RGB rows of the reported size.
// Refused, not clamped: a cut or scaled page would pass for the real one.
bool readPageRows(const platform::DibBitmap& bitmap, int nWidth, int nHeight,
                  std::vector<std::uint8_t>& rgb) {
  if (!isSanePageSize(nWidth, nHeight) || !isSanePageSize(bitmap.width, bitmap.height)) {
    return false;
  }
  if (bitmap.bitsPerPixel == 24) return dibToRgbRows(bitmap, nWidth, nHeight, rgb);
  platform::DibBitmap converted;
  return convertTo24Bits(bitmap, converted) && dibToRgbRows(converted, nWidth, nHeight, rgb);
}

}  // namespace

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
  // No output stays open between pages. The borrowed document is forgotten, since the job
  // closes it next.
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

int CP2JConvertor::ConvertPage(int nIndex, stPdfPage* pPage, int /*bIsLast*/) {
  const int number = m_nPageNumber > 0 ? m_nPageNumber : nIndex + 1;
  m_nPageNumber = 0;
  m_bLastFailed = true;
  m_lastFault = PageFault::Convert;
  if (m_pDoc == nullptr || nIndex < 0 || number <= 0 || number == INT_MAX) return 0;
  if (!pageBoxIsSane(pPage)) return 0;
  try {
    int nWidth = 0;
    int nHeight = 0;
    platform::HBitmap hBitmap = platform::kNoBitmap;
    m_pDoc->RenderPage(nullptr, number, &nWidth, &nHeight, nullptr, &hBitmap);
    std::vector<std::uint8_t> rgb;
    {
      // The bitmap is deleted on every path, and before compression so that at most two copies
      // of the page's pixels exist at a time.
      platform::ScopedBitmap owned(hBitmap);
      const auto bitmap = platform::BitmapObject(hBitmap);
      if (bitmap == nullptr || !readPageRows(*bitmap, nWidth, nHeight, rgb)) return 0;
    }
    std::vector<std::uint8_t> jpeg;
    const bool encoded = compressRgbToJpeg(rgb.data(), nWidth, nHeight, jpeg);
    std::vector<std::uint8_t>().swap(rgb);
    if (!encoded) return 0;
    if (writeFileReplacing(PageFileName(m_szNamePrefix, number), jpeg.data(), jpeg.size())) {
      m_bLastFailed = false;
      ++m_nWritten;
    } else {
      m_lastFault = PageFault::Write;
      m_bWriteFailed = true;
    }
  } catch (...) {
    // Only allocation can fail here: a page too large for the memory left is skipped like a page
    // that does not render.
  }
  return 0;
}
