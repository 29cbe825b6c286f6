// MuPDF work happens in C-style helpers whose fz_try blocks hold only C calls; the C++ side turns
// their results into records. A MuPDF error never leaves this file as anything but a zero result.
#include "folium/PdfDocument.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "folium/ImageStandIns.h"
#include "folium/LayoutBuilder.h"
#include "folium/PathRecorder.h"
#include "folium/TextMendingDevice.h"

#include "platform/utf.h"

extern "C" {
#include <mupdf/pdf.h>
}

namespace folium {
namespace {

// Looks at the file before MuPDF does, so that the reason of a failure can be told apart.
enum class Probe { Missing, Empty, NoHeader, Header };

Probe probeFile(const std::string& path) {
#ifdef _WIN32  // through the UTF-16 name, as MuPDF opens it: narrow names are the ANSI code page
  std::FILE* file =
      _wfopen(reinterpret_cast<const wchar_t*>(platform::ToUtf16(path).c_str()), L"rb");
#else
  std::FILE* file = std::fopen(path.c_str(), "rb");
#endif
  if (file == nullptr) return Probe::Missing;
  char head[1024];
  const std::size_t n = std::fread(head, 1, sizeof head, file);
  const bool readError = std::ferror(file) != 0;
  std::fclose(file);
  if (readError) return Probe::Missing;
  if (n == 0) return Probe::Empty;
  // Readers accept the header anywhere in the first kilobyte.
  for (std::size_t i = 0; i + 5 <= n; ++i) {
    if (std::memcmp(head + i, "%PDF-", 5) == 0) return Probe::Header;
  }
  return Probe::NoHeader;
}

enum class OpenResult { Ok, Failed, NoMemory, Password };

OpenResult openC(fz_context* ctx, const char* path, const char* password, fz_document** out,
                 int* pages, int* repaired) {
  fz_document* doc = nullptr;
  OpenResult result = OpenResult::Ok;
  fz_var(doc);
  fz_var(result);
  fz_try(ctx) {
    pdf_document* pdf = pdf_open_document(ctx, path);
    doc = &pdf->super;
    if (fz_needs_password(ctx, doc) &&
        (password == nullptr || !fz_authenticate_password(ctx, doc, password))) {
      result = OpenResult::Password;
    } else {
      *pages = fz_count_pages(ctx, doc);
      *repaired = pdf_was_repaired(ctx, pdf);
    }
  }
  fz_catch(ctx) {
    // MuPDF 1.21 codes: MEMORY is an allocation that failed; GENERIC, SYNTAX, TRYLATER, ABORT and
    // REPAIRED all mean the file could not be read as a PDF. A rethrow may lose the code (0), so
    // the caller also asks the memory account.
    result = fz_caught(ctx) == FZ_ERROR_MEMORY ? OpenResult::NoMemory : OpenResult::Failed;
  }
  if (result != OpenResult::Ok) {
    fz_drop_document(ctx, doc);
    doc = nullptr;
  }
  *out = doc;
  return result;
}

// A form that sets NeedAppearances asks the reader to draw its fields from their values: the
// stored appearances may be empty or stale. They are dropped (in memory) before the page loads,
// so that MuPDF makes them afresh from the values; a failure leaves the stored ones.
void dropStaleFieldAppearancesC(fz_context* ctx, fz_document* doc, int index) {
  pdf_document* pdf = pdf_document_from_fz_document(ctx, doc);
  if (pdf == nullptr) return;
  fz_try(ctx) {
    pdf_obj* form = pdf_dict_getp(ctx, pdf_trailer(ctx, pdf), "Root/AcroForm");
    if (pdf_to_bool(ctx, pdf_dict_gets(ctx, form, "NeedAppearances"))) {
      pdf_obj* annots = pdf_dict_get(ctx, pdf_lookup_page_obj(ctx, pdf, index), PDF_NAME(Annots));
      for (int i = 0, n = pdf_array_len(ctx, annots); i < n; ++i) {
        pdf_obj* annot = pdf_array_get(ctx, annots, i);
        if (pdf_name_eq(ctx, pdf_dict_get(ctx, annot, PDF_NAME(Subtype)), PDF_NAME(Widget))) {
          pdf_dict_del(ctx, annot, PDF_NAME(AP));
        }
      }
    }
  }
  fz_catch(ctx) {}
}

// Loads page `index` (0-based) as structured text; null on failure. *bounds receives its box.
// With `paths`, the same run records where the page draws (PathRecorder) into it.
// With `links`, *links receives the page's link annotations (the caller drops them).
fz_stext_page* loadTextC(fz_context* ctx, fz_document* doc, int index, int flags,
                         TextMendingState* state, PageMarks* paths, fz_rect* bounds,
                         fz_cookie* cookie, fz_link** links) {
  fz_page* page = nullptr;
  fz_stext_page* text = nullptr;
  fz_device* device = nullptr;
  fz_device* filter = nullptr;
  fz_device* recorder = nullptr;
  fz_var(page);
  fz_var(text);
  fz_var(device);
  fz_var(filter);
  fz_var(recorder);
  fz_try(ctx) {
    if (paths != nullptr) recorder = newPathRecorder(ctx, paths);
    state->paths = recorder;
    dropStaleFieldAppearancesC(ctx, doc, index);
    page = fz_load_page(ctx, doc, index);
    *bounds = fz_bound_page(ctx, page);
    // Text alone: the page's pictures are neither read nor decoded.
    if ((flags & FZ_STEXT_PRESERVE_IMAGES) == 0) standInPageImages(ctx, page);
    fz_stext_options options;
    std::memset(&options, 0, sizeof options);
    // The mending device clips to the page instead of the text device: the same glyphs go, at a
    // fraction of the cost.
    options.flags = flags & ~FZ_STEXT_MEDIABOX_CLIP;
    state->clipToBox = (flags & FZ_STEXT_MEDIABOX_CLIP) != 0;
    state->clipBox = *bounds;
    text = fz_new_stext_page(ctx, *bounds);
    device = fz_new_stext_device(ctx, text, &options);
    filter = newTextMendingDevice(ctx, device, state);
    fz_run_page(ctx, page, filter, fz_identity, cookie);
    // An aborted run ends quietly with part of the page: that is no page.
    if (cookie->abort) fz_throw(ctx, FZ_ERROR_ABORT, "aborted");
    fz_close_device(ctx, filter);
    fz_close_device(ctx, device);
    // A page whose links cannot be read keeps its text: it simply has no links.
    if (links != nullptr) {
      fz_try(ctx) { *links = fz_load_links(ctx, page); }
      fz_catch(ctx) { *links = nullptr; }
    }
  }
  fz_always(ctx) {
    state->paths = nullptr;
    fz_drop_device(ctx, filter);
    fz_drop_device(ctx, recorder);
    fz_drop_device(ctx, device);
    fz_drop_page(ctx, page);
  }
  fz_catch(ctx) {
    fz_drop_stext_page(ctx, text);
    text = nullptr;
  }
  return text;
}

// The box of page `index` (0-based), its contents unread; false when the page cannot be loaded.
bool loadBoxC(fz_context* ctx, fz_document* doc, int index, fz_rect* bounds) {
  fz_page* page = nullptr;
  bool loaded = false;
  fz_var(page);
  fz_var(loaded);
  fz_try(ctx) {
    page = fz_load_page(ctx, doc, index);
    *bounds = fz_bound_page(ctx, page);
    loaded = true;
  }
  fz_always(ctx) { fz_drop_page(ctx, page); }
  fz_catch(ctx) { loaded = false; }
  return loaded;
}

// fz_new_pixmap_from_page_number, with the cookie: a white page, then the contents drawn on it.
fz_pixmap* renderC(fz_context* ctx, fz_document* doc, int index, float dpi, fz_cookie* cookie) {
  if (cookie->abort) return nullptr;
  dropStaleFieldAppearancesC(ctx, doc, index);
  return renderPixmapC(ctx, doc, index, fz_infinite_rect, dpi, cookie);
}

stPdfInk inkOf(const TextMendingState& state, fz_rect bounds) {
  stPdfInk ink{};
  ink.nVisibleGlyphs = state.visibleGlyphs;
  ink.nInvisibleGlyphs = state.invisibleGlyphs;
  ink.nImages = state.images;
  const double pageArea = static_cast<double>(bounds.x1 - bounds.x0) * (bounds.y1 - bounds.y0);
  if (pageArea > 0) ink.fImageCover = static_cast<float>(state.imageArea / pageArea);
  // Pixels per square inch, as a linear resolution.
  if (state.imageArea > 0) {
    ink.fImageDpi = static_cast<float>(std::sqrt(state.imagePixels / state.imageArea) * 72.0);
  }
  return ink;
}

}  // namespace

std::unique_ptr<PdfDocument> PdfDocument::open(const std::string& path, const char* password,
                                               std::int32_t* status) {
  return openIn(std::make_shared<DocFamily>(memoryLimit(), resourceCache()), path, password,
                status);
}

std::unique_ptr<PdfDocument> PdfDocument::clone() const {
  std::int32_t status = kFoliumOk;
  auto copy = openIn(m_family, m_path, m_hasPassword ? m_password.c_str() : nullptr, &status);
  // The file changed under us: its pages are not this document's pages.
  if (copy != nullptr && copy->m_pageCount != m_pageCount) return nullptr;
  if (copy != nullptr) {
    copy->m_linesMode = m_linesMode;
    copy->m_imagesMode = m_imagesMode;
  }
  return copy;
}

std::unique_ptr<PdfDocument> PdfDocument::openIn(std::shared_ptr<DocFamily> family,
                                                 const std::string& path, const char* password,
                                                 std::int32_t* status) {
  *status = kFoliumOk;
  const Probe probe = probeFile(path);
  switch (probe) {
    case Probe::Missing: *status = kFoliumNoFile; return nullptr;
    case Probe::Empty: *status = kFoliumNotPdf; return nullptr;
    case Probe::NoHeader:
    case Probe::Header: break;
  }
  // What MuPDF could not read: a damaged PDF when the file starts like one, else no PDF at all.
  const std::int32_t unreadable = probe == Probe::Header ? kFoliumDamaged : kFoliumNotPdf;
  std::unique_ptr<PdfDocument> doc(new PdfDocument(std::move(family)));
  fz_context* ctx = doc->m_context.get();
  if (ctx == nullptr) {
    *status = kFoliumNoMemory;
    return nullptr;
  }
  int pages = 0;
  int repaired = 0;
  fz_document* opened = nullptr;
  const OpenResult result = openC(ctx, path.c_str(), password, &opened, &pages, &repaired);
  doc->m_doc = FzDocument(ctx, opened);
  switch (result) {
    case OpenResult::Ok: break;
    case OpenResult::Password: *status = kFoliumPassword; return nullptr;
    case OpenResult::NoMemory:
    case OpenResult::Failed: {
      const bool noMemory = result == OpenResult::NoMemory || doc->m_context.memoryRefusals() != 0;
      *status = noMemory ? kFoliumNoMemory : unreadable;
      return nullptr;
    }
  }
  // A repaired file without a usable page tree opens with no pages: nothing can be read from it.
  // A sound file whose page tree is empty is a document of no pages and opens as one.
  if (pages < 0 || (pages == 0 && repaired != 0)) {
    *status = unreadable;
    return nullptr;
  }
  doc->m_pageCount = pages;
  doc->m_path = path;
  doc->m_hasPassword = password != nullptr;
  if (password != nullptr) doc->m_password = password;
  return doc;
}

PdfDocument::PdfDocument(std::shared_ptr<DocFamily> family)
    : m_family(std::move(family)), m_context(m_family->account(), m_family->storeBytes()) {
  m_family->join(&m_cookie);
}

std::int32_t PdfDocument::failureSince(std::uint64_t refusalsBefore) const {
  return m_context.memoryRefusals() != refusalsBefore ? kFoliumNoMemory : kFoliumDamaged;
}

int PdfDocument::failedByException(std::uint64_t refusalsBefore) noexcept {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    m_lastPageStatus = kFoliumNoMemory;
  } catch (...) {
    m_lastPageStatus = failureSince(refusalsBefore);
  }
  return 0;
}

// The pages go first, then the document, then its context and the family's account (the
// members' order).
PdfDocument::~PdfDocument() { m_family->leave(&m_cookie); }

int PdfDocument::LoadPage(int page, stPdfPage** ppPage) {
  if (ppPage == nullptr) return 0;
  *ppPage = nullptr;
  m_lastPageStatus = kFoliumDamaged;
  if (page < 1 || page > m_pageCount) return 0;
  const std::uint64_t refusalsBefore = m_context.memoryRefusals();
  try {
    fz_context* ctx = m_context.get();
    const std::int32_t warningsBefore = m_context.warningCount();
    PageLayout layout;
    int failedImages = 0;
    if (m_linesMode == kFoliumLinesBox) {
      fz_rect bounds{};
      if (m_cookie.abort || !loadBoxC(ctx, m_doc.get(), page - 1, &bounds)) {
        m_lastPageStatus = failureSince(refusalsBefore);
        return 0;
      }
      layout.bounds = Box{bounds.x0, bounds.y0, bounds.x1, bounds.y1};
    } else {
      const bool withImages = m_imagesMode != kFoliumImagesNone;
      int flags = FZ_STEXT_MEDIABOX_CLIP;
      if (withImages) flags |= FZ_STEXT_PRESERVE_IMAGES;
      fz_rect bounds{};
      TextMendingState filterState;
      // Drawings are found only for output that places pictures, in the same run as the text.
      PageMarks paths;
      fz_link* linkList = nullptr;
      const FzStextPage text(ctx, loadTextC(ctx, m_doc.get(), page - 1, flags, &filterState,
                                            withImages ? &paths : nullptr, &bounds, &m_cookie,
                                            m_linesMode != kFoliumLinesNone ? &linkList : nullptr));
      const FzLink links(ctx, linkList);
      if (!text) {
        m_lastPageStatus = filterState.outOfMemory ? kFoliumNoMemory : failureSince(refusalsBefore);
        return 0;
      }
      // A page whose paths could not all be recorded keeps its text and simply shows no
      // drawings.
      if (filterState.pathsFailed) paths = PageMarks{};
      // Without lines the page still ran through the text device above: it fails (or not)
      // exactly as a page with lines would.
      if (m_linesMode != kFoliumLinesNone) {
        std::vector<PageLink> pageLinks = readLinks(ctx, m_doc.get(), links.get());
        layout =
            buildLayout(ctx, text.get(), bounds, withImages, &failedImages, pageLinks, paths.paths);
        layout.links = std::move(pageLinks);
      } else {
        layout.bounds = Box{bounds.x0, bounds.y0, bounds.x1, bounds.y1};
      }
      layout.paths = std::move(paths.paths);
      layout.rules = std::move(paths.rules);
      layout.ink = inkOf(filterState, bounds);
    }
    const std::int32_t warnings = m_context.warningCount() - warningsBefore + failedImages;
    auto record = std::make_unique<PageRecord>(layout, warnings, m_linesMode == kFoliumLinesPacked);
    stPdfPage* result = record->page();
    m_pages.emplace(result, std::move(record));
    *ppPage = result;
    m_lastPageStatus = kFoliumOk;
    return 1;
  } catch (...) {
    return failedByException(refusalsBefore);
  }
}

void PdfDocument::ReleasePage(stPdfPage* pPage) { m_pages.erase(pPage); }

const std::vector<stPdfOutlineItem>& PdfDocument::outline() noexcept {
  if (m_outlineRead) return m_outline;
  m_outlineRead = true;
  try {
    m_outlineEntries = readOutline(m_context.get(), m_doc.get());
    m_outline.reserve(m_outlineEntries.size());
    for (const OutlineEntry& e : m_outlineEntries) {
      m_outline.push_back(stPdfOutlineItem{e.title.c_str(), e.level, e.page, e.y});
    }
  } catch (...) {
    m_outline.clear();
    m_outlineEntries.clear();
  }
  return m_outline;
}

bool PdfDocument::adoptPages(PdfDocument& other) noexcept {
  if (&other == this) return true;
  try {
    // Room first, so that the merge below moves nodes without allocating.
    m_pages.reserve(m_pages.size() + other.m_pages.size());
  } catch (...) {
    return false;
  }
  m_pages.merge(other.m_pages);
  return other.m_pages.empty();
}

int PdfDocument::RenderPage(void*, int page, int* pWidth, int* pHeight, void*,
                            platform::HBitmap* phBitmap) {
  if (phBitmap != nullptr) *phBitmap = platform::kNoBitmap;
  if (phBitmap == nullptr) {
    m_lastPageStatus = kFoliumDamaged;
    return 0;
  }
  return renderRgb(page, [&](const std::uint8_t* rgb, int w, int h, std::ptrdiff_t stride) {
    platform::DibBitmap dib;
    dib.width = w;
    dib.height = h;
    dib.bitsPerPixel = 24;
    const std::size_t dibStride = platform::DibStride(w, 24);
    dib.bits.assign(dibStride * static_cast<std::size_t>(h), 0);
    // A DIB keeps its rows bottom-up, pixels blue-green-red.
    for (int y = 0; y < h; ++y) {
      const std::uint8_t* src = rgb + static_cast<std::ptrdiff_t>(y) * stride;
      std::uint8_t* dst = dib.bits.data() + static_cast<std::size_t>(h - 1 - y) * dibStride;
      for (int x = 0; x < w; ++x) {
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = src[0];
        src += 3;
        dst += 3;
      }
    }
    const platform::HBitmap handle = platform::CreateBitmapObject(std::move(dib));
    if (handle == platform::kNoBitmap) return false;
    if (pWidth != nullptr) *pWidth = w;
    if (pHeight != nullptr) *pHeight = h;
    *phBitmap = handle;
    return true;
  });
}

int PdfDocument::renderGray(int page, int dpi, const GraySink& sink) {
  m_lastPageStatus = kFoliumDamaged;
  if (page < 1 || page > m_pageCount) return 0;
  const std::uint64_t refusalsBefore = m_context.memoryRefusals();
  try {
    fz_context* ctx = m_context.get();
    if (m_cookie.abort) return 0;
    dropStaleFieldAppearancesC(ctx, m_doc.get(), page - 1);
    // Pages read for their text alone leave one-pixel stand-ins of their pictures in the store
    // (ImageStandIns.h): drawn, a scan would be one grey pixel. Emptying the store makes the
    // render load the real pictures; what else it held is read again as needed.
    if (m_imagesMode == kFoliumImagesNone) fz_empty_store(ctx);
    const FzPixmap pix(ctx, renderPixmapC(ctx, m_doc.get(), page - 1, fz_infinite_rect,
                                          static_cast<float>(dpi), &m_cookie, true));
    if (!pix) {
      m_lastPageStatus = failureSince(refusalsBefore);
      return 0;
    }
    const int w = fz_pixmap_width(ctx, pix.get());
    const int h = fz_pixmap_height(ctx, pix.get());
    if (w <= 0 || h <= 0 || fz_pixmap_components(ctx, pix.get()) != 1) return 0;
    const float scale = 72.0f / static_cast<float>(dpi);
    if (!sink(fz_pixmap_samples(ctx, pix.get()), w, h, fz_pixmap_stride(ctx, pix.get()),
              static_cast<float>(fz_pixmap_x(ctx, pix.get())) * scale,
              static_cast<float>(fz_pixmap_y(ctx, pix.get())) * scale)) {
      return 0;
    }
    m_lastPageStatus = kFoliumOk;
    return 1;
  } catch (...) {
    return failedByException(refusalsBefore);
  }
}

stPdfPage* PdfDocument::replaceLines(stPdfPage* page, std::vector<LayoutLine> lines) {
  auto found = m_pages.find(page);
  if (found == m_pages.end()) return nullptr;
  const PageRecord& old = *found->second;
  PageLayout layout;
  layout.bounds = Box{page->left, page->top, page->right, page->bottom};
  layout.lines = std::move(lines);
  layout.paths = old.paths();
  layout.ink = old.ink();
  auto record = std::make_unique<PageRecord>(layout, old.warnings(), old.isPacked());
  stPdfPage* result = record->page();
  m_pages.reserve(m_pages.size() + 1);
  m_pages.erase(found);
  m_pages.emplace(result, std::move(record));
  return result;
}

int PdfDocument::renderRgb(int page, const RgbSink& sink) {
  m_lastPageStatus = kFoliumDamaged;
  if (page < 1 || page > m_pageCount) return 0;
  const std::uint64_t refusalsBefore = m_context.memoryRefusals();
  try {
    fz_context* ctx = m_context.get();
    const FzPixmap pix(ctx, renderC(ctx, m_doc.get(), page - 1,
                                    static_cast<float>(renderResolution()), &m_cookie));
    if (!pix) {
      m_lastPageStatus = failureSince(refusalsBefore);
      return 0;
    }
    const int w = fz_pixmap_width(ctx, pix.get());
    const int h = fz_pixmap_height(ctx, pix.get());
    const int n = fz_pixmap_components(ctx, pix.get());
    // renderPixmapC draws without alpha into RGB: three bytes a pixel.
    if (w <= 0 || h <= 0 || n != 3 || fz_pixmap_alpha(ctx, pix.get()) != 0) return 0;
    if (!sink(fz_pixmap_samples(ctx, pix.get()), w, h, fz_pixmap_stride(ctx, pix.get()))) return 0;
    m_lastPageStatus = kFoliumOk;
    return 1;
  } catch (...) {
    return failedByException(refusalsBefore);
  }
}

}  // namespace folium
