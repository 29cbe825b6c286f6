// Fuzz target of the PDF path as a conversion walks it: open, the first page's lines and items,
// the Word convertor's page analysis over them, and the first page rendered (at a low resolution,
// to keep runs fast), under a memory ceiling per document. Inputs that the library refuses are
// fine; a crash, a sanitizer report, an inconsistent record or memory past the ceiling is not.
// The input reaches folium as a file without touching the disk: a memory file opened by its
// /proc path.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "folium/folium.h"
#include "pagina/PageAnalysis.h"
#include "platform/bitmap.h"
#include "platform/utf.h"

namespace {

// Big enough for every corpus page, far below libFuzzer's own 2 GB limit.
constexpr std::uint64_t kCeiling = std::uint64_t{256} << 20;

void check(bool ok) {
  if (!ok) std::abort();
}

// Reads every field a convertor reads, so the sanitizers see any record that points outside its
// allocation.
std::uint32_t walkPage(const stPdfPage& page) {
  std::uint32_t sum = 0;
  check(page.nLines >= 0 && (page.nLines == 0 || page.ppLines != nullptr));
  for (int i = 0; i < page.nLines; ++i) {
    const stPdfLine* line = page.ppLines[i];
    if (line == nullptr) continue;
    check(line->nItems >= 0 && (line->nItems == 0 || line->ppItems != nullptr));
    for (int j = 0; j < line->nItems; ++j) {
      const stPdfItem* item = line->ppItems[j];
      if (item == nullptr) continue;
      check(item->type == kPdfItemText || item->type == kPdfItemImage);
      if (item->type == kPdfItemText) {
        const auto* text = static_cast<const stPdfText*>(item->pData);
        check(text->nChars >= 0);
        check(std::char_traits<char>::length(text->szFont) < sizeof text->szFont);
        for (int k = 0; k < text->nChars; ++k) sum += text->chars[k];
      } else {
        const auto* image = static_cast<const stPdfImage*>(item->pData);
        check(image->nBytes >= 0 && image->width >= 0 && image->height >= 0);
        for (int k = 0; k < image->nBytes; k += 97) sum += image->bytes[k];
        if (image->nBytes > 0) sum += image->bytes[image->nBytes - 1];
      }
    }
  }
  return sum;
}

void analyse(stPdfPage* page) {
  const LayoutBlockList blocks = page_analysis::analysePage(page);
  for (const LayoutBlock* b = blocks.get(); b != nullptr; b = b->next) {
    check(b->lineCount >= 0 && b->lineCount <= page->nLines);
    if (b->lineCount > 1) check(page_analysis::countBreaks(*b, *page) < b->lineCount);
  }
}

void render(vel_IPdfDoc* doc) {
  int w = 0, h = 0;
  platform::HBitmap handle = platform::kNoBitmap;
  if (doc->RenderPage(nullptr, 1, &w, &h, nullptr, &handle) == 0) {
    check(handle == platform::kNoBitmap);
    return;
  }
  platform::ScopedBitmap owner(handle);
  const auto dib = platform::BitmapObject(handle);
  check(dib != nullptr && dib->width == w && dib->height == h);
  check(dib->bits.size() == platform::DibStride(w, 24) * static_cast<std::size_t>(h));
}

// One memory file for the whole run, rewritten for each input.
int inputFile() {
  static const int fd = ::memfd_create("fuzz.pdf", 0);
  return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool once = [] {
    SetMemoryLimit(kCeiling);
    SetRenderResolution(36);
    return true;
  }();
  (void)once;
  const int fd = inputFile();
  if (fd < 0) return 0;
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) {
    return 0;
  }
  const std::u16string path = platform::ToUtf16("/proc/self/fd/" + std::to_string(fd));
  vel_IPdfDoc* doc = nullptr;
  std::int32_t status = -1;
  if (LoadDocEx(path.c_str(), nullptr, &doc, &status) == 0) {
    check(doc == nullptr && status > kFoliumOk && status <= kFoliumNoMemory);
    return 0;
  }
  check(doc->GetPageCount() > 0);
  stPdfPage* page = nullptr;
  if (doc->LoadPage(1, &page) != 0) {
    volatile std::uint32_t sink = walkPage(*page);
    (void)sink;
    analyse(page);
    doc->ReleasePage(page);
  } else {
    check(page == nullptr && GetLastPageStatus(doc) != kFoliumOk);
  }
  render(doc);
  FreeDoc(doc);
  return 0;
}
