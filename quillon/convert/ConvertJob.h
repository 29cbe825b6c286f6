// The conversion queue and its worker. The user-interface thread changes the queue while no
// conversion runs and starts one with Start; the worker converts the items from the last index
// to the first and reports every step to the sink. RequestStop may be called from any thread;
// the worker checks the flag before every item, page load and page conversion.
//
// The job does not wait for its worker when destroyed: its owner must not destroy it while
// IsRunning is true.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "quillon/convert/ConvertItem.h"
#include "quillon/convert/Convertor.h"
#include "quillon/convert/IP2DMsgSink.h"

class ConvertJob {
 public:
  using ConvertorFactory = std::function<std::unique_ptr<CConvertor>(OutputType)>;
  // Opens an item's document; the job owns the result and closes it with FreeDoc. Null: the
  // item cannot be opened.
  using DocumentOpener = std::function<vel_IPdfDoc*(const ConvertItem&)>;

  ConvertJob();
  ConvertJob(const ConvertJob&) = delete;
  ConvertJob& operator=(const ConvertJob&) = delete;

  // Queue operations: only while no conversion runs.
  // -1 when an item with exactly the same path is queued; else the new item's index.
  std::int32_t AddItem(const ConvertItem& item);
  // 1 when the index was valid and the item removed; later items move one place forward.
  std::int32_t RemoveItem(std::int32_t index);
  void Clear();
  std::int32_t Count() const;
  // The index must lie in 0..Count()-1; any other index yields an empty item.
  const ConvertItem& ItemAt(std::int32_t index) const;
  // Sum over the items of lastPage - firstPage + 1.
  std::int32_t TotalPages() const;

  // Run control.
  bool IsRunning() const;
  // Stores type and sink and starts a worker, only when none runs (a running worker keeps its
  // type and sink). `sink` may be null; not owned.
  void Start(OutputType type, IP2DMsgSink* sink);
  void RequestStop();
  // The worker's body. Start calls it on the new thread.
  void Run();
  // Converts item `index` (see Run). Public so that a caller can drive one item itself.
  void ConvertOne(std::int32_t index, const ConvertItem& item);

  // Options of the command-line converter; the program's windows leave them unset.
  // A non-empty folder replaces the output folder of the settings file.
  void SetOutputFolder(std::u16string folder) { m_outputFolder = std::move(folder); }
  // Replaces LoadDoc (the command-line converter hands over the document it opened to count
  // the pages, with the user's password).
  void SetDocumentOpener(DocumentOpener opener) { m_opener = std::move(opener); }
  // Load the images of every page even for outputs that never read them (for measurements).
  void SetKeepPageImages(bool keep) { m_keepPageImages = keep; }
  // Replaces CreateConvertor (tests drive the job with a convertor of their own).
  void SetConvertorFactory(ConvertorFactory factory) { m_factory = std::move(factory); }

 private:
  bool openDocument(const ConvertItem& item, vel_IPdfDoc** ppDoc) const;
  void step(std::int32_t index, std::int32_t phase, std::int32_t value);

  std::vector<ConvertItem> m_items;
  std::atomic<bool> m_running{false};  // the worker's "thread handle": set from Start to its end
  IP2DMsgSink* m_sink = nullptr;
  std::atomic<std::int32_t> m_stopRequested{1};
  OutputType m_outputType = 0;

  std::u16string m_outputFolder;
  DocumentOpener m_opener;
  bool m_keepPageImages = false;
  ConvertorFactory m_factory;
};
