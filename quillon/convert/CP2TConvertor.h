// The text convertor: one UTF-16LE text file per PDF, <folder>/<name>.txt. The file holds the
// byte-order mark FF FE, then for every converted page its lines (each line's text items in
// order, "\r\n" after every line that wrote text) and the page separator "\r\n\r\n\r\n".
// A file that cannot be created makes every later ConvertPage a no-op; nothing is reported.
#pragma once

#include "platform/shared_file.h"
#include "quillon/convert/Convertor.h"

class CP2TConvertor : public CConvertor {
 public:
  // Always 0. Creates (or truncates) the file and writes the byte-order mark.
  int BeginDoc(vel_IPdfDoc* pDoc, const ConvertItem* pItem, char16_t* pszOutFolder) override;
  void EndDoc() override;
  // Always 0. Appends the page's text and the separator; write errors are not checked.
  int ConvertPage(int nIndex, stPdfPage* pPage, int bIsLast) override;

 private:
  platform::File m_hFile;  // closed: no open file
};
