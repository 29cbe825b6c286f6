// The convertor interface: one object turns the loaded pages of one PDF file into one kind of
// output. The job calls BeginDoc once, ConvertPage for each loaded page in order, EndDoc once
// (also after a stop), then deletes the object. The three operations' results are never inspected;
// what became of each page and of the output is asked afterwards (PageFault, Result).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "folium/folium.h"
#include "quillon/convert/ConvertItem.h"
#include "quillon/convert/ItemOutcome.h"

// Output types as stored in the settings: 0 Word, 1 text, 2 JPEG. Other values convert nothing.
using OutputType = std::int32_t;
constexpr OutputType kOutputDocx = 0;
constexpr OutputType kOutputText = 1;
constexpr OutputType kOutputJpeg = 2;

class CConvertor {
 public:
  virtual ~CConvertor() = default;
  // `pszOutFolder` is a writable buffer of kMaxPath code units; a missing trailing '/' may be
  // appended.
  virtual int BeginDoc(vel_IPdfDoc* pDoc, const ConvertItem* pItem, char16_t* pszOutFolder) = 0;
  virtual void EndDoc() = 0;
  virtual int ConvertPage(int nIndex, stPdfPage* pPage, int bIsLast) = 0;

  // The page number in the document (1-based) of the page the next ConvertPage receives: its
  // index counts loaded pages only, so it differs once an earlier page failed to load.
  virtual void SetPageNumber(int nPage) { (void)nPage; }
  // Called once after BeginDoc with the page numbers and records the ConvertPage calls will bring,
  // in order, and the threads the convertor may use: one that can work on pages ahead of the one
  // handed over uses them, its outputs and results staying those of converting page by page.
  virtual void PlanPages(const std::vector<std::int32_t>& numbers,
                         const std::vector<stPdfPage*>& pages, int threads) {
    (void)numbers;
    (void)pages;
    (void)threads;
  }
  // Whether the last ConvertPage failed, and how; false when its page is in the output.
  virtual bool LastPageFailed(PageFault* pFault) const {
    (void)pFault;
    return false;
  }
  // After EndDoc: whether the output is complete under its final name.
  virtual OutputResult Result() const { return OutputResult::Written; }
};

// The job's factory: a new convertor for `type`, or null for a type without one.
std::unique_ptr<CConvertor> CreateConvertor(OutputType type);
