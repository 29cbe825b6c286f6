// The conversion queue and its worker. The user-interface thread changes the queue while no
// conversion runs and starts one with Start; the worker converts the items from the last index
// to the first and reports every step to the sink. RequestStop may be called from any thread;
// the worker checks the flag before every item, page load and page conversion.
//
// The worker is owned: it ends by itself right after its last event (OnJobEnd) and is joined by
// the next Start or by the destructor, which therefore return at once once OnJobEnd was sent.
// Each item is converted on a thread of its own, which the worker waits for. After a stop the
// worker gives the item a short grace to finish what it converted; an item still inside the PDF
// library then (a damaged file under repair listens to nothing) is abandoned: it is reported as
// not converted, its late result is discarded, and the run ends without waiting for it. Neither
// the job's destructor nor the program's exit waits for an abandoned item.
//
// An item's pages are loaded, and JPEG pages rendered and compressed, by up to SetThreads threads
// at once (the item's own and helpers on copies of its document); they are handed on in page
// order, so the events, the outcome and the files are those of one thread.
//
// What became of each item is recorded beside the events (Outcome), for callers that must tell
// the user the truth rather than guess it from the files in the output folder.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "quillon/convert/ConvertItem.h"
#include "quillon/convert/Convertor.h"
#include "quillon/convert/IP2DMsgSink.h"
#include "quillon/convert/ItemConversion.h"
#include "quillon/convert/ItemOutcome.h"

class ConvertJob {
 public:
  using ConvertorFactory = quillon::convert::ConvertorFactory;
  // Opens an item's document; the job owns the result and closes it with FreeDoc. Null: the
  // item cannot be opened.
  using DocumentOpener = quillon::convert::DocumentOpener;

  ConvertJob();
  // One per core (at least 1).
  static int DefaultThreads();
  // Asks a running worker to stop and joins it (at once when OnJobEnd was sent already).
  ~ConvertJob();
  ConvertJob(const ConvertJob&) = delete;
  ConvertJob& operator=(const ConvertJob&) = delete;

  // Queue operations: only while no conversion runs.
  // -1 when an item with exactly the same path is queued; else the new item's index.
  std::int32_t AddItem(const ConvertItem& item);
  // 1 when the index was valid and the item removed; later items move one place forward.
  std::int32_t RemoveItem(std::int32_t index);
  void Clear();
  std::int32_t Count() const;
  // Changes item `index`'s range to first..last; 1 when the index is valid and
  // 1 <= first <= last <= its page count, else 0 and nothing changes.
  std::int32_t SetItemRange(std::int32_t index, std::int32_t first, std::int32_t last);
  // The index must lie in 0..Count()-1; any other index yields an empty item.
  const ConvertItem& ItemAt(std::int32_t index) const;
  // Sum over the items of lastPage - firstPage + 1.
  std::int32_t TotalPages() const;

  // Run control.
  bool IsRunning() const;
  // Stores type and sink and starts a worker, only when none runs (a running worker keeps its
  // type and sink). `sink` may be null; not owned. Every item's outcome is reset to NotReached.
  void Start(OutputType type, IP2DMsgSink* sink);
  void RequestStop();
  // Waits for the worker to return: at once after its OnJobEnd, else until the run ends. Not on
  // the thread the sink's events need (they would wait for it).
  void Join();
  // The worker's body. Start calls it on the new thread.
  void Run();
  // Converts item `index` on the calling thread (see Run) and records its outcome. Public so that
  // a caller can drive one item itself.
  void ConvertOne(std::int32_t index, const ConvertItem& item);

  // What became of item `index` in the last run; read once OnJobEnd arrived (or after
  // ConvertOne). NotReached for an index outside the queue.
  const ItemOutcome& Outcome(std::int32_t index) const;
  // How long a stopped run waits for an item to finish before abandoning it.
  void SetStopGrace(std::chrono::milliseconds grace) { m_stopGrace = grace; }

  // Options of the command-line converter; the program's windows leave them unset.
  // A non-empty folder replaces the output folder of the settings file.
  void SetOutputFolder(std::u16string folder) { m_outputFolder = std::move(folder); }
  // Replaces LoadDoc (the command-line converter hands over the document it opened to count
  // the pages, with the user's password).
  void SetDocumentOpener(DocumentOpener opener) { m_opener = std::move(opener); }
  // Load the images of every page even for outputs that never read them (for measurements).
  void SetKeepPageImages(bool keep) { m_keepPageImages = keep; }
  // Threads that load and render the pages of one item at once (at least 1; default: one per
  // core). Events and outputs are the same whatever the number; 1 reads the pages one by one on
  // the item's thread.
  void SetThreads(int threads) { m_threads = std::max(1, threads); }
  // Whether a run first removes the leftovers of killed runs from the output folder (default
  // on). A caller that starts a run per file of a batch clears the folder once itself instead:
  // the folder fills with the batch's outputs, and each run would read it all again.
  void SetClearLeftovers(bool clear) { m_clearLeftovers = clear; }
  // Whether scanned pages are read as text, and with which models (default: pages that look
  // scanned, with the interface language's models). The JPEG output never reads them.
  void SetOcr(OcrSettings ocr) { m_ocr = std::move(ocr); }
  // Replaces CreateConvertor (tests drive the job with a convertor of their own).
  void SetConvertorFactory(ConvertorFactory factory) { m_factory = std::move(factory); }

 private:
  quillon::convert::ConversionSettings settings() const;
  // Converts item `index` on an item thread; false when it had to be abandoned.
  bool convertWatched(std::int32_t index);

  std::vector<ConvertItem> m_items;
  std::vector<ItemOutcome> m_outcomes;
  std::atomic<bool> m_running{false};  // set from Start until the worker sent its last event
  std::thread m_worker;
  IP2DMsgSink* m_sink = nullptr;
  // The stop flag and event gate, shared with item threads that may outlive the job.
  std::shared_ptr<quillon::convert::RunControl> m_control;
  OutputType m_outputType = 0;
  std::chrono::milliseconds m_stopGrace{2000};

  std::u16string m_outputFolder;
  DocumentOpener m_opener;
  bool m_keepPageImages = false;
  bool m_clearLeftovers = true;
  int m_threads = DefaultThreads();
  ConvertorFactory m_factory;
  OcrSettings m_ocr;
};
