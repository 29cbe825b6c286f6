// The steps follow the job's contract (see ConvertJob.h): a phase-0 event per page load attempt,
// a phase-1 event per page converted, a final phase-1 or phase-2 event per item. The outcome is
// recorded alongside, from what the convertor says of each page and of its output.
#include "quillon/convert/ItemConversion.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "common/paths.h"
#include "folium/folium.h"
#include "platform/memory.h"
#include "quillon/convert/OrderedWork.h"
#include "quillon/convert/OutputName.h"
#include "quillon/convert/PageOcr.h"
#include "quillon/convert/TempOutput.h"

namespace quillon::convert {
namespace {

// Pages a queued count promises beyond the document's end that are listed as failed, at most.
constexpr std::int64_t kMaxMissing = 100000;
// Pages each loading thread may run ahead of the one handed on last. Every loaded page is held
// until the conversion anyway; the bound only limits what a stop throws away. It is wide, so
// that while one thread spends a quarter second on a page with a large scan the others go on
// through the ordinary pages after it instead of waiting for it.
constexpr std::size_t kLoadAheadPerThread = 64;
// What the document (and each copy) keeps of fonts, images and decoded pictures for later pages.
// Text pages need only the fonts again: a store at the rendering size would keep the compressed
// images of earlier pages for nothing. (A font larger than the store is read again for every page
// that uses it.) A Word page draws its figures again after reading the page, so it keeps a little
// more: a store too small for a page's decoded pictures decodes them twice, and a page of JPEG
// 2000 pictures then takes 40 % longer. JPEG pages reuse the fonts the pages before drew; a
// decoded picture of several megabytes is rarely drawn again, so a larger store would only hold
// memory without saving time.
constexpr std::uint64_t kTextCacheBytes = std::uint64_t{1} << 20;
constexpr std::uint64_t kWordCacheBytes = std::uint64_t{4} << 20;
constexpr std::uint64_t kRenderCacheBytes = std::uint64_t{4} << 20;

// Text recognition of the pages as they load, on the loading threads: scans are the slow pages,
// and they are read side by side like any other.
struct OcrStep {
  OcrSettings settings;
  std::function<bool()> stopping;
  std::function<void(std::int32_t)> reading;  // a page's recognition begins
};

// One page loaded by one of the item's documents, released by it unless handed on.
class LoadedPage {
 public:
  LoadedPage(vel_IPdfDoc* doc, std::int32_t number, const OcrStep* ocr) : m_doc(doc) {
    if (doc->LoadPage(number, &m_page) == 0) {
      m_page = nullptr;
      return;
    }
    if (ocr != nullptr) {
      m_ocr = RecognizePage(doc, number, &m_page, ocr->settings, ocr->stopping,
                            [ocr, number] { ocr->reading(number); });
    }
  }
  LoadedPage(LoadedPage&& other) noexcept
      : m_doc(other.m_doc),
        m_page(std::exchange(other.m_page, nullptr)),
        m_ocr(std::move(other.m_ocr)) {}
  LoadedPage& operator=(LoadedPage&&) = delete;
  ~LoadedPage() {
    if (m_page != nullptr) m_doc->ReleasePage(m_page);
  }
  vel_IPdfDoc* doc() const { return m_doc; }
  stPdfPage* page() const { return m_page; }
  stPdfPage* handOn() { return std::exchange(m_page, nullptr); }
  const std::optional<OcrPage>& ocr() const { return m_ocr; }

 private:
  vel_IPdfDoc* m_doc;
  stPdfPage* m_page = nullptr;
  std::optional<OcrPage> m_ocr;
};

}  // namespace

// Copies of the item's document for the threads that help loading its pages (a document is read
// by one thread at a time). Declared before the pages they load, so that they close after them.
class ItemConversion::DocCopies {
 public:
  explicit DocCopies(vel_IPdfDoc* doc) : m_doc(doc) {}
  ~DocCopies() {
    for (vel_IPdfDoc* copy : m_copies) FreeDoc(copy);
  }
  DocCopies(const DocCopies&) = delete;
  DocCopies& operator=(const DocCopies&) = delete;

  // Loading is over (no helper runs): each copy hands its pages to `doc` and closes, and what it
  // kept for later pages (fonts, pictures, the objects it parsed) goes with it. A copy that
  // cannot hand them over stays open until the end. True when any copy closed.
  bool closeInto(vel_IPdfDoc* doc, std::vector<vel_IPdfDoc*>& owners) {
    const std::size_t before = m_copies.size();
    std::erase_if(m_copies, [&](vel_IPdfDoc* copy) {
      if (AdoptPages(doc, copy) == 0) return false;
      std::replace(owners.begin(), owners.end(), copy, doc);
      FreeDoc(copy);
      return true;
    });
    return m_copies.size() != before;
  }

  // Any thread. Null when no copy can be opened.
  vel_IPdfDoc* make() {
    vel_IPdfDoc* copy = nullptr;
    if (CloneDoc(m_doc, &copy) == 0) return nullptr;
    std::lock_guard lock(m_mutex);
    try {
      m_copies.push_back(copy);
    } catch (...) {
      FreeDoc(copy);
      return nullptr;
    }
    return copy;
  }

 private:
  vel_IPdfDoc* m_doc;
  std::mutex m_mutex;
  std::vector<vel_IPdfDoc*> m_copies;
};

// Releases every page still held (each by the document that loaded it), however the item ends.
class ItemConversion::LoadedPages {
 public:
  LoadedPages() = default;
  ~LoadedPages() { release(); }
  LoadedPages(const LoadedPages&) = delete;
  LoadedPages& operator=(const LoadedPages&) = delete;

  std::vector<stPdfPage*> pages;
  std::vector<std::int32_t> numbers;  // the page number of each loaded page
  std::vector<vel_IPdfDoc*> owners;   // the document that loaded each page

  void release() {
    for (std::size_t i = 0; i < pages.size(); ++i) {
      if (pages[i] != nullptr) owners[i]->ReleasePage(pages[i]);
      pages[i] = nullptr;
    }
    pages = {};
    numbers = {};
    owners = {};
  }
};

// Forgets the document for abortLocked, then closes it, however the item ends.
class ItemConversion::OpenDocument {
 public:
  OpenDocument(ItemConversion& owner, vel_IPdfDoc* doc) : m_owner(owner), m_doc(doc) {
    m_owner.setDocument(doc);
  }
  ~OpenDocument() {
    m_owner.setDocument(nullptr);
    FreeDoc(m_doc);
  }
  OpenDocument(const OpenDocument&) = delete;
  OpenDocument& operator=(const OpenDocument&) = delete;

 private:
  ItemConversion& m_owner;
  vel_IPdfDoc* m_doc;
};

void RunControl::setSink(IP2DMsgSink* sink) {
  std::lock_guard lock(m_eventMutex);
  m_sink = sink;
}

void RunControl::drop(std::atomic<bool>& dropped) {
  std::lock_guard lock(m_eventMutex);
  dropped = true;
}

void RunControl::step(std::int32_t index, std::int32_t phase, std::int32_t value,
                      const std::atomic<bool>& dropped) {
  std::lock_guard lock(m_eventMutex);
  if (!dropped.load() && m_sink != nullptr) m_sink->OnJobStep(index, phase, value);
}

void RunControl::ocrPage(std::int32_t index, std::int32_t page, const std::atomic<bool>& dropped) {
  std::lock_guard lock(m_eventMutex);
  if (!dropped.load() && m_sink != nullptr) m_sink->OnJobOcrPage(index, page);
}

ItemConversion::ItemConversion(std::shared_ptr<RunControl> control, ConversionSettings settings,
                               std::int32_t index, const ConvertItem& item)
    : m_control(std::move(control)),
      m_settings(std::move(settings)),
      m_index(index),
      m_item(item) {}

void ItemConversion::abortLocked() {
  if (m_doc != nullptr) AbortDoc(m_doc);
}

void ItemConversion::setDocument(vel_IPdfDoc* doc) {
  std::lock_guard lock(m_control->mutex);
  m_doc = doc;
}

void ItemConversion::run() noexcept {
  try {
    convert();
  } catch (...) {
    // Out of memory: the convertor and the pages are released by now; an output not renamed
    // into place was removed with its convertor.
    m_outcome.result = ItemResult::WriteFailed;
  }
  if (m_abandoned.load()) m_outcome.result = ItemResult::Abandoned;
}

void ItemConversion::convert() {
  vel_IPdfDoc* doc = openDocument();
  if (doc == nullptr) {
    m_outcome.result = ItemResult::OpenFailed;
    return;
  }
  JobPhase lastPhase = kPhaseConvert;  // kPhaseItemDone once the item reached the convertor
  m_outcome.result = ItemResult::NoOutput;
  {
    OpenDocument open(*this, doc);
    DocCopies copies(doc);
    LoadedPages loaded;
    bool cutShort = false;
    if (loadPages(doc, copies, loaded, &cutShort)) {
      lastPhase = kPhaseItemDone;
      // Declared after the pages, so that an item ended by an exception drops its convertor first.
      std::unique_ptr<CConvertor> convertor = makeConvertor(doc, loaded);
      if (convertor != nullptr) {
        if (convertPages(*convertor, loaded)) cutShort = true;
        finish(convertor, cutShort);
      }
      loaded.release();
    }
  }
  m_control->step(m_index, lastPhase, 0, m_abandoned);
}

bool ItemConversion::boxOnly() const {
  return m_settings.type == kOutputJpeg && !m_settings.keepPageImages;
}

vel_IPdfDoc* ItemConversion::openDocument() {
  SetResourceCache(m_settings.type == kOutputJpeg   ? kRenderCacheBytes
                   : m_settings.type == kOutputDocx ? kWordCacheBytes
                                                    : kTextCacheBytes);
  vel_IPdfDoc* doc = nullptr;
  if (m_settings.opener) {
    doc = m_settings.opener(m_item);
  } else if (LoadDoc(m_item.path, &doc) == 0) {
    doc = nullptr;
  }
  if (doc == nullptr) return nullptr;
  // Only the Word output reads the images of a page; the text and JPEG outputs would pay for
  // decoding and re-encoding every picture of every page for nothing, several times the time
  // and the memory of the run itself.
  SetDocPageImages(doc, m_settings.keepPageImages || m_settings.type == kOutputDocx
                            ? kFoliumImagesEncoded
                            : kFoliumImagesNone);

  // The JPEG output reads only the box of a page and renders the page in its convertor: loading
  // leaves the contents unread, so each page is read once (a text pass at load time would cost
  // the JPEG output a fifth of its time), and takes no helpers or copies of the document.
  if (boxOnly()) {
    SetDocPageLines(doc, kFoliumLinesBox);
  } else {
    // The other outputs read one page at a time: the held pages keep their lines packed, each
    // laid out only while the convertor reads it, since packed lines take about half the memory
    // of laid-out records and every page of the document is held until it is converted.
    SetDocPageLines(doc, kFoliumLinesPacked);
  }
  return doc;
}

bool ItemConversion::loadPages(vel_IPdfDoc* doc, DocCopies& copies, LoadedPages& loaded,
                               bool* cutShort) {
  // The range as queued may be stale or absurd (a last page far past the end would allocate for
  // it and try every number): only pages the document has are read. Pages of the range that
  // were counted when the item was queued but are gone now count as failed.
  const std::int32_t pageCount = doc->GetPageCount();
  const std::int32_t first = std::max(m_item.firstPage, 1);
  const std::int32_t last = std::min(m_item.lastPage, pageCount);
  const std::int64_t missingTo =
      std::min<std::int64_t>(std::min(m_item.lastPage, m_item.pageCount), pageCount + kMaxMissing);
  for (std::int64_t p = std::max<std::int64_t>(last, first - 1) + 1; p <= missingTo; ++p) {
    m_outcome.failedPages.push_back({static_cast<std::int32_t>(p), PageFault::Load});
  }
  if (last < first) return false;
  try {
    loaded.pages.reserve(static_cast<std::size_t>(last - first + 1));
    loaded.numbers.reserve(static_cast<std::size_t>(last - first + 1));
    loaded.owners.reserve(static_cast<std::size_t>(last - first + 1));
  } catch (const std::bad_alloc&) {
    return false;
  }
  {
    // Pages are loaded by this thread and by helpers on copies of the document, and taken
    // here in page order, so the steps and the page list are those of a load one by one.
    const auto count = static_cast<std::size_t>(last - first + 1);
    const int threads = boxOnly() ? 1 : std::max(1, m_settings.threads);
    // The JPEG output draws pages, it reads no text.
    OcrStep ocrStep{m_settings.ocr, [this] { return stopping(); },
                    [this](std::int32_t page) { m_control->ocrPage(m_index, page, m_abandoned); }};
    const OcrStep* ocr =
        m_settings.type != kOutputJpeg && m_settings.ocr.mode != OcrMode::Off ? &ocrStep : nullptr;
    OrderedWork<LoadedPage> work(
        count, kLoadAheadPerThread * static_cast<std::size_t>(threads), threads - 1,
        [doc, first, ocr](std::size_t t) {
          return LoadedPage(doc, first + static_cast<std::int32_t>(t), ocr);
        },
        [&copies, first, ocr]() -> OrderedWork<LoadedPage>::Worker {
          vel_IPdfDoc* copy = copies.make();
          if (copy == nullptr) return {};
          return [copy, first, ocr](std::size_t t) {
            return LoadedPage(copy, first + static_cast<std::int32_t>(t), ocr);
          };
        });
    for (std::int32_t p = first; p <= last; ++p) {
      if (stopping()) {
        *cutShort = true;
        break;
      }
      LoadedPage page = work.take(static_cast<std::size_t>(p - first));
      if (page.ocr()) m_outcome.ocrPages.push_back(*page.ocr());
      if (page.page() != nullptr) {
        loaded.owners.push_back(page.doc());
        loaded.numbers.push_back(p);
        loaded.pages.push_back(page.handOn());
      } else {
        m_outcome.failedPages.push_back({p, PageFault::Load});
      }
      m_control->step(m_index, kPhaseLoad, static_cast<std::int32_t>(loaded.pages.size()),
                      m_abandoned);
    }
  }

  // The Word and JPEG outputs build their pictures and pages on the threads that remain, and
  // memory freed by the loading threads would not serve them: it goes back to the system, which
  // lowers the run's peak. The text
  // output needs little more once the pages are loaded, so its peak is behind it already.
  if (copies.closeInto(doc, loaded.owners) && m_settings.type != kOutputText) {
    platform::ReturnFreeMemory();
  }
  return true;
}

std::unique_ptr<CConvertor> ItemConversion::makeConvertor(vel_IPdfDoc* doc,
                                                          const LoadedPages& loaded) {
  if (m_abandoned.load()) return nullptr;
  std::unique_ptr<CConvertor> convertor =
      m_settings.factory ? m_settings.factory(m_settings.type) : CreateConvertor(m_settings.type);
  if (convertor == nullptr) return nullptr;
  char16_t folder[kMaxPath] = {};
  FillOutputFolder(m_settings.outputFolder, folder);
  CheckFolderPath(folder, true);
  convertor->BeginDoc(doc, &m_item, folder);
  convertor->PlanPages(loaded.numbers, loaded.pages, m_settings.threads);
  return convertor;
}

bool ItemConversion::convertPages(CConvertor& convertor, const LoadedPages& loaded) {
  const auto n = static_cast<std::int32_t>(loaded.pages.size());
  for (std::int32_t j = 0; j < n; ++j) {
    if (stopping()) return true;
    const std::int32_t number = loaded.numbers[static_cast<std::size_t>(j)];
    convertor.SetPageNumber(number);
    stPdfPage* page = loaded.pages[static_cast<std::size_t>(j)];
    // No memory even for one page's lines: the item ends as any allocation failure does.
    if (OpenPageLines(page) == 0) throw std::bad_alloc();
    convertor.ConvertPage(j, page, j == n - 1 ? 1 : 0);
    ClosePageLines(page);
    PageFault fault = PageFault::Convert;
    if (convertor.LastPageFailed(&fault)) {
      m_outcome.failedPages.push_back({number, fault});
    } else {
      ++m_outcome.pagesConverted;
    }
    m_control->step(m_index, kPhaseConvert, j, m_abandoned);
  }
  return false;
}

void ItemConversion::finish(std::unique_ptr<CConvertor>& convertor, bool cutShort) {
  if (m_abandoned.load()) {
    // Nobody waits for this result any more: the convertor is dropped without EndDoc, which
    // leaves nothing under the output's name.
    convertor.reset();
    m_outcome.pagesConverted = 0;
    return;
  }
  convertor->EndDoc();
  const bool written = convertor->Result() == OutputResult::Written;
  if (!written) m_outcome.pagesConverted = 0;
  std::sort(m_outcome.failedPages.begin(), m_outcome.failedPages.end(),
            [](const PageFailure& a, const PageFailure& b) { return a.page < b.page; });
  if (!written) {
    m_outcome.result = ItemResult::WriteFailed;
  } else if (cutShort) {
    m_outcome.result = ItemResult::Stopped;
  } else if (!m_outcome.failedPages.empty()) {
    m_outcome.result = ItemResult::PagesFailed;
  } else {
    m_outcome.result = ItemResult::Converted;
  }
}

}  // namespace quillon::convert
