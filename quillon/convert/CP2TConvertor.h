// The text convertor: one UTF-16LE text file per PDF, <folder>/<name>.txt. The file holds the
// byte-order mark FF FE, then for every converted page its lines (each line's text items in
// order, "\r\n" after every line that wrote text) and the page separator "\r\n\r\n\r\n".
// The file is written under a temporary name (TempOutput) and renamed into place by EndDoc, also
// after a stop (the pages converted so far stay); a failed write makes the whole output fail, so
// the final name never shows a partial file. A file that cannot be created makes every later
// ConvertPage a no-op.
#pragma once

#include "quillon/convert/Convertor.h"
#include "quillon/convert/TempOutput.h"

class CP2TConvertor : public CConvertor {
 public:
  // Always 0. Creates the temporary file and writes the byte-order mark.
  int BeginDoc(vel_IPdfDoc* pDoc, const ConvertItem* pItem, char16_t* pszOutFolder) override;
  // Renames the file into place when every write succeeded; otherwise removes it.
  void EndDoc() override;
  // Always 0. Appends the page's text and the separator.
  int ConvertPage(int nIndex, stPdfPage* pPage, int bIsLast) override;

  bool LastPageFailed(PageFault* pFault) const override;
  OutputResult Result() const override { return m_result; }

 private:
  quillon::convert::TempOutput m_output;  // closed: no open file
  bool m_lastPageFailed = false;
  OutputResult m_result = OutputResult::CreateFailed;
};
