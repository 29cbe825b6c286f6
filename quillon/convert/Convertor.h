// The convertor interface: one object turns the loaded pages of one PDF file into one kind of
// output. The job calls BeginDoc once, ConvertPage for each loaded page in order, EndDoc once
// (also after a stop), then deletes the object. Results are returned but never inspected.
#pragma once

#include <cstdint>
#include <memory>

#include "folium/folium.h"
#include "quillon/convert/ConvertItem.h"

// Output types as stored in the settings: 0 Word, 1 text, 2 JPEG. Other values convert nothing.
using OutputType = std::int32_t;
constexpr OutputType kOutputDocx = 0;
constexpr OutputType kOutputText = 1;
constexpr OutputType kOutputJpeg = 2;

class CConvertor {
 public:
  virtual ~CConvertor() = default;
  // `pszOutFolder` is a writable buffer of 260 code units; a missing trailing '/' may be appended.
  virtual int BeginDoc(vel_IPdfDoc* pDoc, const ConvertItem* pItem, char16_t* pszOutFolder) = 0;
  virtual void EndDoc() = 0;
  virtual int ConvertPage(int nIndex, stPdfPage* pPage, int bIsLast) = 0;
};

// The job's factory: a new convertor for `type`, or null for a type without one.
std::unique_ptr<CConvertor> CreateConvertor(OutputType type);
