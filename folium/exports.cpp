// The library's C entry points. Each catches everything: no exception and no MuPDF longjmp
// leaves folium.
#include <algorithm>
#include <atomic>
#include <string>

#include <unistd.h>

#include "folium/PdfDocument.h"
#include "folium/folium.h"
#include "platform/utf.h"

namespace folium {
namespace {

constexpr std::int32_t kDefaultDpi = 150;
constexpr std::int32_t kMinDpi = 18;
constexpr std::int32_t kMaxDpi = 1200;
// Paths longer than this are not paths.
constexpr std::size_t kMaxPathLength = 4096;

std::atomic<std::int32_t> g_dpi{kDefaultDpi};
std::atomic<std::int32_t> g_images{kFoliumImagesEncoded};

// One document should not be able to take more than a share of the machine; the rest is left
// to the program, other documents and everything else running.
std::uint64_t defaultMemoryLimit() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) / 4;
}

std::atomic<std::uint64_t> g_memoryLimit{defaultMemoryLimit()};

}  // namespace

int renderResolution() { return g_dpi.load(); }
bool pageImagesWanted() { return g_images.load() != kFoliumImagesNone; }
std::uint64_t memoryLimit() { return g_memoryLimit.load(); }

}  // namespace folium

extern "C" {

FOLIUM_API int LoadDocEx(const char16_t* pszPath, const char* pszPassword, vel_IPdfDoc** ppDoc,
                         std::int32_t* pnStatus) {
  std::int32_t status = kFoliumNoFile;
  int ok = 0;
  if (ppDoc != nullptr) *ppDoc = nullptr;
  if (pszPath != nullptr && ppDoc != nullptr) {
    try {
      const std::size_t length = platform::BoundedLength(pszPath, folium::kMaxPathLength);
      if (length > 0 && length < folium::kMaxPathLength) {
        const std::string path = platform::ToUtf8(std::u16string_view(pszPath, length));
        auto doc = folium::PdfDocument::open(path, pszPassword, &status);
        if (doc != nullptr) {
          *ppDoc = doc.release();
          ok = 1;
        }
      }
    } catch (...) {
      status = kFoliumNoMemory;
    }
  }
  if (pnStatus != nullptr) *pnStatus = ok ? kFoliumOk : status;
  return ok;
}

FOLIUM_API int LoadDoc(const char16_t* pszPath, vel_IPdfDoc** ppDoc) {
  return LoadDocEx(pszPath, nullptr, ppDoc, nullptr);
}

FOLIUM_API void FreeDoc(vel_IPdfDoc* pDoc) {
  delete static_cast<folium::PdfDocument*>(pDoc);
}

FOLIUM_API std::int32_t GetDocWarningCount(vel_IPdfDoc* pDoc) {
  return pDoc == nullptr ? 0 : static_cast<folium::PdfDocument*>(pDoc)->warningCount();
}

FOLIUM_API std::int32_t GetPageWarningCount(const stPdfPage* pPage) {
  const folium::PageRecord* record = folium::PageRecord::fromPage(pPage);
  return record == nullptr ? 0 : record->warnings();
}

FOLIUM_API std::int32_t GetLastPageStatus(vel_IPdfDoc* pDoc) {
  return pDoc == nullptr ? kFoliumNoFile : static_cast<folium::PdfDocument*>(pDoc)->lastPageStatus();
}

FOLIUM_API void SetRenderResolution(std::int32_t nDpi) {
  folium::g_dpi.store(std::clamp(nDpi, folium::kMinDpi, folium::kMaxDpi));
}

FOLIUM_API std::int32_t GetRenderResolution() { return folium::g_dpi.load(); }

FOLIUM_API void SetPageImages(std::int32_t nMode) {
  folium::g_images.store(nMode == kFoliumImagesNone ? kFoliumImagesNone : kFoliumImagesEncoded);
}

FOLIUM_API std::int32_t GetPageImages() { return folium::g_images.load(); }

FOLIUM_API void SetMemoryLimit(std::uint64_t nBytes) { folium::g_memoryLimit.store(nBytes); }

FOLIUM_API std::uint64_t GetMemoryLimit() { return folium::g_memoryLimit.load(); }
}
