// The JPEG page convertor (output type 2): every page handed over becomes one JPEG file named
// "<prefix>_页面_<number>.jpg", where the prefix is the output folder plus the PDF's base name and
// the number is the page's number in the document (SetPageNumber; without it the page's position
// + 1), at least four digits. Pages are rendered by the PDF
// library, converted to 24-bit top-down RGB rows, compressed at quality 100 and written in one
// piece; nothing is held between pages, so EndDoc has nothing to do and a stopped job keeps the
// files written so far.
//
// The document is borrowed from BeginDoc to EndDoc. Every bitmap the library returns is deleted
// before ConvertPage returns. A page that does not render, or would render larger than
// isSanePageSize allows, is refused (never clamped) and gets no file; an older file of the same
// name then stays as it was.
#pragma once

#include <cstdint>
#include <string>

#include "quillon/convert/Convertor.h"

class CP2JConvertor : public CConvertor {
 public:
  CP2JConvertor() = default;

  // Returns 1 with the document kept; 0 (nothing kept, every page skipped) when `pDoc` or `pItem`
  // is null or the output name does not fit kMaxPath code units.
  int BeginDoc(vel_IPdfDoc* pDoc, const ConvertItem* pItem, char16_t* pszOutFolder) override;
  void EndDoc() override;
  // Renders the page (the number of SetPageNumber, else nIndex + 1) and writes its file. The page
  // record only serves to refuse an absurd page size before rendering (it may be null); the
  // is-last flag is not used. Always 0.
  int ConvertPage(int nIndex, stPdfPage* pPage, int bIsLast) override;
  void SetPageNumber(int nPage) override { m_nPageNumber = nPage; }
  bool LastPageFailed(PageFault* pFault) const override;
  // CreateFailed after a failed BeginDoc; WriteFailed when pages failed to be written and none
  // was; else Written (each page's own failure is told by LastPageFailed).
  OutputResult Result() const override;

  const char16_t* NamePrefix() const { return m_szNamePrefix; }

  // "<prefix>_页面_%04d.jpg" for page `nNumber` (1-based).
  static std::u16string PageFileName(const char16_t* pszPrefix, int nNumber);

 private:
  vel_IPdfDoc* m_pDoc = nullptr;
  char16_t m_szNamePrefix[kMaxPath] = {};
  int m_nPageNumber = 0;  // 0: none given for the next page
  bool m_bLastFailed = false;
  PageFault m_lastFault = PageFault::Convert;
  bool m_bBegun = false;
  int m_nWritten = 0;
  bool m_bWriteFailed = false;
};
