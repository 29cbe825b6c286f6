// The library's C entry points. Each catches everything: no exception and no MuPDF longjmp
// leaves folium.
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "folium/PageKind.h"
#include "folium/PdfDocument.h"
#include "folium/folium.h"
#include "platform/memory.h"
#include "platform/utf.h"

namespace folium {
namespace {

constexpr std::int32_t kDefaultDpi = 150;
constexpr std::int32_t kMinDpi = 18;
constexpr std::int32_t kMaxDpi = 1200;
// Paths longer than this are not paths.
constexpr std::size_t kMaxPathLength = 4096;

std::atomic<std::int32_t> g_dpi{kDefaultDpi};

// One document should not be able to take more than a share of the machine; the rest is left
// to the program, other documents and everything else running.
std::uint64_t defaultMemoryLimit() { return platform::PhysicalMemoryBytes() / 4; }

std::atomic<std::uint64_t> g_memoryLimit{defaultMemoryLimit()};

// What MuPDF keeps of fonts, images and decoded pictures for reuse across pages. Its own default
// (256 MB) lets a long document's rendering grow by the resources of every page it has drawn; a
// page reuses mostly the resources of the pages just before it, so a small store keeps what is
// reused, in the same time, at a fraction of the memory.
constexpr std::uint64_t kDefaultResourceCache = std::uint64_t{16} << 20;
// MuPDF takes a store of 0 bytes for one without a limit.
constexpr std::uint64_t kMinResourceCache = std::uint64_t{64} << 10;
std::atomic<std::uint64_t> g_resourceCache{kDefaultResourceCache};

}  // namespace

int renderResolution() { return g_dpi.load(); }
std::uint64_t memoryLimit() { return g_memoryLimit.load(); }
std::uint64_t resourceCache() { return g_resourceCache.load(); }

}  // namespace folium

extern "C" {

FOLIUM_API int LoadDocEx(const char16_t* pszPath, const char* pszPassword, vel_IPdfDoc** ppDoc,
                         std::int32_t* pnStatus) {
  // This status stands when open is never reached: a null argument, or a path that is empty or too
  // long.
  std::int32_t status = kFoliumNoFile;
  int ok = 0;
  if (ppDoc != nullptr) *ppDoc = nullptr;
  if (pszPath != nullptr && ppDoc != nullptr) {
    try {
      const std::size_t length = platform::BoundedLength(pszPath, folium::kMaxPathLength);
      // A length equal to the bound counts as too long, so the longest path accepted has 4095 code
      // units.
      if (length > 0 && length < folium::kMaxPathLength) {
        const std::string path = platform::ToUtf8(std::u16string_view(pszPath, length));
        auto doc = folium::PdfDocument::open(path, pszPassword, &status);
        // On success the document is released to the caller, who ends it with FreeDoc. A null
        // result leaves ok at 0 and reports the status that open was given to fill.
        if (doc != nullptr) {
          *ppDoc = doc.release();
          ok = 1;
        }
      }
    } catch (...) {
      // Whatever was thrown, not just bad_alloc, is reported as lack of memory, replacing any
      // status set before it.
      status = kFoliumNoMemory;
    }
  }
  if (pnStatus != nullptr) *pnStatus = ok ? kFoliumOk : status;
  return ok;
}

FOLIUM_API int LoadDoc(const char16_t* pszPath, vel_IPdfDoc** ppDoc) {
  return LoadDocEx(pszPath, nullptr, ppDoc, nullptr);
}

FOLIUM_API void FreeDoc(vel_IPdfDoc* pDoc) { delete static_cast<folium::PdfDocument*>(pDoc); }

FOLIUM_API int RenderPageRgb(vel_IPdfDoc* pDoc, int page, PdfRgbRowsFn pfnRows, void* pUser) {
  // Null arguments give 0 before the cast, so -1 is left for a real document of another class.
  if (pDoc == nullptr || pfnRows == nullptr) return 0;
  auto* doc = dynamic_cast<folium::PdfDocument*>(pDoc);
  if (doc == nullptr) return -1;
  // The lambda carries pUser along and turns the C callback's int into a bool: any nonzero value,
  // negative ones too, counts as taken.
  return doc->renderRgb(page, [&](const std::uint8_t* rgb, int w, int h, std::ptrdiff_t stride) {
    return pfnRows(pUser, rgb, w, h, stride) != 0;
  });
}

FOLIUM_API int GetPageInk(const stPdfPage* pPage, stPdfInk* pInk) {
  const folium::PageRecord* record = folium::PageRecord::fromPage(pPage);
  if (record == nullptr || pInk == nullptr) return 0;
  *pInk = record->ink();
  return 1;
}

FOLIUM_API std::int32_t PdfPageKindOf(const stPdfInk* pInk, float fWidth, float fHeight) {
  return pInk == nullptr ? kPdfPageText : folium::pageKindOf(*pInk, fWidth, fHeight);
}

FOLIUM_API int RenderPageGray(vel_IPdfDoc* pDoc, int page, std::int32_t nDpi, PdfGrayRowsFn pfnRows,
                              void* pUser) {
  if (pDoc == nullptr || pfnRows == nullptr || nDpi < folium::kMinDpi || nDpi > folium::kMaxDpi)
    return 0;
  auto* doc = dynamic_cast<folium::PdfDocument*>(pDoc);
  if (doc == nullptr) return 0;
  return doc->renderGray(
      page, nDpi,
      [&](const std::uint8_t* gray, int w, int h, std::ptrdiff_t stride, float left, float top) {
        return pfnRows(pUser, gray, w, h, stride, left, top) != 0;
      });
}

FOLIUM_API int SetPageTextLines(vel_IPdfDoc* pDoc, stPdfPage** ppPage, const stPdfTextLine* pLines,
                                std::int32_t nLines) {
  if (pDoc == nullptr || ppPage == nullptr || *ppPage == nullptr || nLines < 0 ||
      (nLines > 0 && pLines == nullptr)) {
    return 0;
  }
  auto* doc = dynamic_cast<folium::PdfDocument*>(pDoc);
  if (doc == nullptr) return 0;
  try {
    std::vector<folium::LayoutLine> lines;
    lines.reserve(static_cast<std::size_t>(nLines));
    for (std::int32_t i = 0; i < nLines; ++i) {
      const stPdfTextLine& in = pLines[i];
      if (in.pChars == nullptr || in.nChars <= 0) continue;
      folium::LayoutLine line;
      line.box = folium::Box{in.left, in.top, in.right, in.bottom};
      folium::LayoutRun run;
      if (in.pszFont != nullptr) run.font.assign(in.pszFont, strnlen(in.pszFont, 31));
      run.size = in.dSize;
      run.flags = in.nFlags;
      run.text.assign(in.pChars, static_cast<std::size_t>(in.nChars));
      run.box = line.box;
      line.runs.push_back(std::move(run));
      lines.push_back(std::move(line));
    }
    stPdfPage* page = doc->replaceLines(*ppPage, std::move(lines));
    if (page == nullptr) return 0;
    *ppPage = page;
    return 1;
  } catch (...) {
    return 0;
  }
}

FOLIUM_API int CloneDoc(vel_IPdfDoc* pDoc, vel_IPdfDoc** ppCopy) {
  // Cleared before any check, so a failed call never leaves an old pointer in *ppCopy.
  if (ppCopy != nullptr) *ppCopy = nullptr;
  if (pDoc == nullptr || ppCopy == nullptr) return 0;
  try {
    const auto* doc = dynamic_cast<const folium::PdfDocument*>(pDoc);
    if (doc == nullptr) return 0;
    auto copy = doc->clone();
    if (copy == nullptr) return 0;
    *ppCopy = copy.release();
    return 1;
  } catch (...) {
    return 0;
  }
}

FOLIUM_API void SetDocPageImages(vel_IPdfDoc* pDoc, std::int32_t nMode) {
  if (auto* doc = dynamic_cast<folium::PdfDocument*>(pDoc)) {
    doc->setImagesMode(nMode == kFoliumImagesNone ? kFoliumImagesNone : kFoliumImagesEncoded);
  }
}

FOLIUM_API std::int32_t GetDocPageImages(vel_IPdfDoc* pDoc) {
  const auto* doc = dynamic_cast<folium::PdfDocument*>(pDoc);
  return doc != nullptr ? doc->imagesMode() : kFoliumImagesEncoded;
}

FOLIUM_API void SetDocPageLines(vel_IPdfDoc* pDoc, std::int32_t nMode) {
  if (auto* doc = dynamic_cast<folium::PdfDocument*>(pDoc)) {
    const bool known =
        nMode == kFoliumLinesNone || nMode == kFoliumLinesPacked || nMode == kFoliumLinesBox;
    doc->setLinesMode(known ? nMode : kFoliumLinesKept);
  }
}

FOLIUM_API int OpenPageLines(stPdfPage* pPage) {
  folium::PageRecord* record = folium::PageRecord::fromPage(pPage);
  // A page of a caller's own document has whatever lines its document gave it.
  if (record == nullptr) return pPage != nullptr ? 1 : 0;
  try {
    // An exception from laying out the lines ends as a 0 result in the handler below.
    record->unpack();
    return 1;
  } catch (...) {
    return 0;
  }
}

FOLIUM_API void ClosePageLines(stPdfPage* pPage) {
  if (folium::PageRecord* record = folium::PageRecord::fromPage(pPage)) record->pack();
}

FOLIUM_API int AdoptPages(vel_IPdfDoc* pDoc, vel_IPdfDoc* pFrom) {
  auto* doc = dynamic_cast<folium::PdfDocument*>(pDoc);
  auto* from = dynamic_cast<folium::PdfDocument*>(pFrom);
  if (doc == nullptr || from == nullptr) return 0;
  // The argument is the giver and pDoc the receiver; swapping them would move the pages the wrong
  // way.
  return doc->adoptPages(*from) ? 1 : 0;
}

FOLIUM_API void AbortDoc(vel_IPdfDoc* pDoc) {
  // Only null is tested: static_cast checks nothing, so pDoc must be a document of this library.
  if (pDoc != nullptr) static_cast<folium::PdfDocument*>(pDoc)->abort();
}

FOLIUM_API std::int32_t GetDocWarningCount(vel_IPdfDoc* pDoc) {
  return pDoc == nullptr ? 0 : static_cast<folium::PdfDocument*>(pDoc)->warningCount();
}

FOLIUM_API std::int32_t GetPageWarningCount(const stPdfPage* pPage) {
  const folium::PageRecord* record = folium::PageRecord::fromPage(pPage);
  return record == nullptr ? 0 : record->warnings();
}

FOLIUM_API int GetPageFontPanose(const stPdfPage* pPage, const char* pszFont,
                                 std::uint8_t* pPanose) {
  const folium::PageRecord* record = folium::PageRecord::fromPage(pPage);
  if (record == nullptr || pPanose == nullptr) return 0;
  const auto* panose = record->panoseOf(pszFont);
  // pPanose is first written after this test, so a caller's preset bytes survive a failure.
  if (panose == nullptr) return 0;
  std::copy(panose->begin(), panose->end(), pPanose);
  return 1;
}

FOLIUM_API const stPdfPath* GetPagePaths(const stPdfPage* pPage, std::int32_t* pnCount) {
  if (pnCount != nullptr) *pnCount = 0;
  const folium::PageRecord* record = folium::PageRecord::fromPage(pPage);
  // A caller passing no count pointer gets null even for a page with paths, as the array has no
  // end mark.
  if (record == nullptr || record->paths().empty() || pnCount == nullptr) return nullptr;
  *pnCount = static_cast<std::int32_t>(record->paths().size());
  // The array belongs to the page's record; the caller must not free it.
  return record->paths().data();
}

FOLIUM_API const stPdfRule* GetPageRules(const stPdfPage* pPage, std::int32_t* pnCount) {
  if (pnCount != nullptr) *pnCount = 0;
  const folium::PageRecord* record = folium::PageRecord::fromPage(pPage);
  if (record == nullptr || record->rules().empty() || pnCount == nullptr) return nullptr;
  *pnCount = static_cast<std::int32_t>(record->rules().size());
  return record->rules().data();
}

FOLIUM_API int RenderPageArea(vel_IPdfDoc* pDoc, int page, const float* box, std::int32_t nDpi,
                              std::uint8_t** ppPng, std::int32_t* pnBytes) {
  if (ppPng != nullptr) *ppPng = nullptr;
  if (pnBytes != nullptr) *pnBytes = 0;
  if (pDoc == nullptr || box == nullptr || ppPng == nullptr || pnBytes == nullptr) return 0;
  try {
    auto* doc = static_cast<folium::PdfDocument*>(pDoc);
    // Out-of-range resolutions are moved to the nearest limit, not refused: 5 renders at 18, 5000
    // at 1200.
    const std::int32_t dpi = std::clamp(nDpi, folium::kMinDpi, folium::kMaxDpi);
    const std::vector<std::uint8_t> png =
        doc->renderArea(page, fz_rect{box[0], box[1], box[2], box[3]}, dpi);
    // An empty result means the render failed, and a size above INT32_MAX would not fit *pnBytes.
    if (png.empty() || png.size() > static_cast<std::size_t>(INT32_MAX)) return 0;
    // The bytes are copied because a vector cannot give up its buffer. The array form of new must
    // match the delete[] in FreePageArea. Both outputs are set only after the copy, so a failure
    // leaves them null and 0.
    auto bytes = std::make_unique<std::uint8_t[]>(png.size());
    std::copy(png.begin(), png.end(), bytes.get());
    *ppPng = bytes.release();
    *pnBytes = static_cast<std::int32_t>(png.size());
    return 1;
  } catch (...) {
    return 0;
  }
}

FOLIUM_API void FreePageArea(std::uint8_t* pPng) { delete[] pPng; }

FOLIUM_API std::int32_t GetLastPageStatus(vel_IPdfDoc* pDoc) {
  return pDoc == nullptr ? kFoliumNoFile
                         : static_cast<folium::PdfDocument*>(pDoc)->lastPageStatus();
}

FOLIUM_API void SetRenderResolution(std::int32_t nDpi) {
  // The clamped value is what is stored, so GetRenderResolution may return something other than
  // what was set.
  folium::g_dpi.store(std::clamp(nDpi, folium::kMinDpi, folium::kMaxDpi));
}

FOLIUM_API std::int32_t GetRenderResolution() { return folium::g_dpi.load(); }

FOLIUM_API void SetMemoryLimit(std::uint64_t nBytes) { folium::g_memoryLimit.store(nBytes); }

FOLIUM_API std::uint64_t GetMemoryLimit() { return folium::g_memoryLimit.load(); }

FOLIUM_API void SetResourceCache(std::uint64_t nBytes) {
  // Raising small values keeps a 0 from reaching MuPDF as an unlimited store: 0 becomes 65536.
  // SetMemoryLimit has no such floor, since there 0 is a valid choice.
  folium::g_resourceCache.store(std::max(nBytes, folium::kMinResourceCache));
}

FOLIUM_API std::uint64_t GetResourceCache() { return folium::g_resourceCache.load(); }
}

extern "C" {

FOLIUM_API const stPdfLink* GetPageLinks(const stPdfPage* pPage, std::int32_t* pnCount) {
  if (pnCount != nullptr) *pnCount = 0;
  const folium::PageRecord* record = folium::PageRecord::fromPage(pPage);
  if (record == nullptr || record->links().empty() || pnCount == nullptr) return nullptr;
  *pnCount = static_cast<std::int32_t>(record->links().size());
  return record->links().data();
}

FOLIUM_API const stPdfOutlineItem* GetDocOutline(vel_IPdfDoc* pDoc, std::int32_t* pnCount) {
  if (pnCount != nullptr) *pnCount = 0;
  auto* doc = dynamic_cast<folium::PdfDocument*>(pDoc);
  if (doc == nullptr || pnCount == nullptr) return nullptr;
  const std::vector<stPdfOutlineItem>& items = doc->outline();
  if (items.empty()) return nullptr;
  *pnCount = static_cast<std::int32_t>(items.size());
  return items.data();
}
}
