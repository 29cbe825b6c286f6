// The worker runs detached: the job marks itself running before the thread exists and the worker
// clears the mark as its very last touch of the job, so IsRunning never reports a finished worker
// as running nor a starting one as idle.
#include "quillon/convert/ConvertJob.h"

#include <algorithm>
#include <limits>
#include <new>
#include <thread>

#include "common/paths.h"
#include "folium/folium.h"
#include "quillon/services/ConfigFile.h"

namespace {

constexpr std::size_t kPathUnits = 260;

bool samePath(const char16_t* a, const char16_t* b) {
  for (std::size_t i = 0; i < kPathUnits; ++i) {
    if (a[i] != b[i]) return false;
    if (a[i] == u'\0') return true;
  }
  return true;
}

// Releases every page still held and closes the document, in that order, however the item ends.
class LoadedDocument {
 public:
  explicit LoadedDocument(vel_IPdfDoc* doc) : m_doc(doc) {}
  ~LoadedDocument() {
    releasePages();
    FreeDoc(m_doc);
  }
  LoadedDocument(const LoadedDocument&) = delete;
  LoadedDocument& operator=(const LoadedDocument&) = delete;

  vel_IPdfDoc* doc() const { return m_doc; }
  std::vector<stPdfPage*>& pages() { return m_pages; }
  void releasePages() {
    for (stPdfPage*& page : m_pages) {
      if (page != nullptr) m_doc->ReleasePage(page);
      page = nullptr;
    }
    m_pages = {};
  }

 private:
  vel_IPdfDoc* m_doc;
  std::vector<stPdfPage*> m_pages;
};

}  // namespace

ConvertJob::ConvertJob() = default;

std::int32_t ConvertJob::AddItem(const ConvertItem& item) {
  for (const ConvertItem& queued : m_items) {
    if (samePath(queued.path, item.path)) return -1;
  }
  m_items.push_back(item);
  return static_cast<std::int32_t>(m_items.size()) - 1;
}

std::int32_t ConvertJob::RemoveItem(std::int32_t index) {
  if (index < 0 || index >= Count()) return 0;
  m_items.erase(m_items.begin() + index);
  return 1;
}

void ConvertJob::Clear() { m_items.clear(); }

std::int32_t ConvertJob::Count() const { return static_cast<std::int32_t>(m_items.size()); }

const ConvertItem& ConvertJob::ItemAt(std::int32_t index) const {
  static const ConvertItem kNone{};
  if (index < 0 || index >= Count()) return kNone;
  return m_items[static_cast<std::size_t>(index)];
}

std::int32_t ConvertJob::TotalPages() const {
  std::int64_t total = 0;
  for (const ConvertItem& item : m_items) {
    total += static_cast<std::int64_t>(item.lastPage) - item.firstPage + 1;
  }
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      total, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

bool ConvertJob::IsRunning() const { return m_running.load(); }

void ConvertJob::Start(OutputType type, IP2DMsgSink* sink) {
  // A running worker reads type and sink without a lock, so they change only while idle.
  if (m_running.load()) return;
  m_outputType = type;
  m_sink = sink;
  m_stopRequested = 0;
  m_running = true;
  try {
    std::thread(&ConvertJob::Run, this).detach();
  } catch (...) {
    // No thread could be made: the job stays idle, as after a stopped run.
    m_running = false;
    m_stopRequested = 1;
  }
}

void ConvertJob::RequestStop() { m_stopRequested = 1; }

void ConvertJob::step(std::int32_t index, std::int32_t phase, std::int32_t value) {
  if (m_sink != nullptr) m_sink->OnJobStep(index, phase, value);
}

void ConvertJob::Run() {
  if (m_sink != nullptr) {
    const std::int64_t total = static_cast<std::int64_t>(Count()) + 2LL * TotalPages();
    m_sink->OnJobBegin(static_cast<std::int32_t>(
        std::min<std::int64_t>(total, std::numeric_limits<std::int32_t>::max())));
  }
  std::int32_t stop = 0;
  bool leftEarly = false;
  for (std::int32_t i = Count() - 1; i >= 0; --i) {
    if (m_stopRequested.load() != 0) {
      leftEarly = true;
      break;
    }
    try {
      ConvertOne(i, m_items[static_cast<std::size_t>(i)]);
    } catch (...) {
      // Out of memory inside a convertor: the item's pages and document are released by now;
      // the run goes on with the next item.
    }
  }
  stop = (leftEarly || m_stopRequested.load() != 0) ? 1 : 0;
  if (m_sink != nullptr) m_sink->OnJobEnd(stop);
  m_running = false;  // the last touch of *this: the owner may destroy the job from here on
}

bool ConvertJob::openDocument(const ConvertItem& item, vel_IPdfDoc** ppDoc) const {
  if (m_opener) {
    *ppDoc = m_opener(item);
    return *ppDoc != nullptr;
  }
  return LoadDoc(item.path, ppDoc) != 0;
}

void ConvertJob::ConvertOne(std::int32_t index, const ConvertItem& item) {
  vel_IPdfDoc* raw = nullptr;
  if (!openDocument(item, &raw) || raw == nullptr) return;
  // Only the Word output reads the images of a page; the text and JPEG outputs would pay for
  // decoding and re-encoding every picture of every page for nothing (7x the time of a text run
  // over the shared corpus, 1 GB at peak instead of 130 MB).
  SetPageImages(m_keepPageImages || m_outputType == kOutputDocx ? kFoliumImagesEncoded
                                                                : kFoliumImagesNone);
  std::int32_t stage = 0;
  {
    LoadedDocument document(raw);
    const std::int64_t n = static_cast<std::int64_t>(item.lastPage) - item.firstPage + 1;
    bool allocated = false;
    if (n > 0) {
      try {
        document.pages().assign(static_cast<std::size_t>(n), nullptr);
        allocated = true;
      } catch (const std::bad_alloc&) {
        allocated = false;
      } catch (const std::length_error&) {
        allocated = false;
      }
    }
    if (allocated) {
      std::vector<stPdfPage*>& pages = document.pages();
      std::int32_t loaded = 0;
      for (std::int32_t p = item.firstPage; p <= item.lastPage; ++p) {
        if (m_stopRequested.load() != 0) break;
        stPdfPage* page = nullptr;
        if (raw->LoadPage(p, &page) != 0 && page != nullptr) {
          pages[static_cast<std::size_t>(loaded)] = page;
          ++loaded;
        }
        step(index, 0, loaded);
        if (p == item.lastPage) break;  // lastPage may be INT32_MAX
      }

      stage = 1;
      std::unique_ptr<CConvertor> convertor =
          m_factory ? m_factory(m_outputType) : CreateConvertor(m_outputType);
      if (convertor != nullptr) {
        char16_t folder[kPathUnits] = {};
        if (!m_outputFolder.empty()) {
          m_outputFolder.copy(folder, std::min(m_outputFolder.size(), kPathUnits - 1));
        } else {
          ConfigFile::ReadOutputFolder(ConfigFile::ProcessPath(), folder, sizeof folder);
        }
        CheckFolderPath(folder, true);
        convertor->BeginDoc(raw, &item, folder);
        for (std::int32_t j = 0; j < loaded; ++j) {
          if (m_stopRequested.load() != 0) break;
          convertor->ConvertPage(j, pages[static_cast<std::size_t>(j)], j == loaded - 1 ? 1 : 0);
          step(index, 1, j);
        }
        convertor->EndDoc();
        convertor.reset();
      }
      document.releasePages();
    }
  }  // FreeDoc
  step(index, stage + 1, 0);
}
