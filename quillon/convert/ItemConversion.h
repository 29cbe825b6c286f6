// The conversion of one queued item (open, load the pages of its range, hand them to a convertor)
// and the run state it shares with the job. The job runs each item on a thread of its own so that
// a stop can abandon an item stuck inside the PDF library (whose repair of a damaged file can run
// for many minutes and listens to nothing): everything such a thread touches is owned here,
// through shared pointers, never by the job, which may be gone by the time the call returns.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "quillon/convert/ConvertItem.h"
#include "quillon/convert/Convertor.h"
#include "quillon/convert/IP2DMsgSink.h"
#include "quillon/convert/ItemOutcome.h"
#include "quillon/convert/OcrSettings.h"

namespace quillon::convert {

// The stop flag and the event gate of one job, shared with its item threads.
class RunControl {
 public:
  // Nonzero asks the run to stop. Starts set, as the job's flag does.
  std::atomic<std::int32_t> stopRequested{1};

  void setSink(IP2DMsgSink* sink);
  // Reports a step unless `dropped` is set.
  void step(std::int32_t index, std::int32_t phase, std::int32_t value,
            const std::atomic<bool>& dropped);
  // Reports that text recognition of a page begins, unless `dropped` is set.
  void ocrPage(std::int32_t index, std::int32_t page, const std::atomic<bool>& dropped);
  // Sets `dropped`; once this returns no report of its item is made any more (one under way has
  // finished).
  void drop(std::atomic<bool>& dropped);

  // Guards the `done` flags and document pointers of the item threads; `changed` is notified when
  // an item ends or a stop is asked for.
  std::mutex mutex;
  std::condition_variable changed;

 private:
  std::mutex m_eventMutex;  // held across a report, so drop waits for one under way
  IP2DMsgSink* m_sink = nullptr;
};

using ConvertorFactory = std::function<std::unique_ptr<CConvertor>(OutputType)>;
using DocumentOpener = std::function<vel_IPdfDoc*(const ConvertItem&)>;

struct ConversionSettings {
  OutputType type = 0;
  ConvertorFactory factory;     // empty: CreateConvertor
  DocumentOpener opener;        // empty: LoadDoc
  std::u16string outputFolder;  // empty: the settings file's output folder
  bool keepPageImages = false;
  int threads = 1;  // threads that load and render the item's pages; 1: the item's own only
  OcrSettings ocr;  // scanned pages read as text where the output has text (not JPEG)
};

class ItemConversion {
 public:
  ItemConversion(std::shared_ptr<RunControl> control, ConversionSettings settings,
                 std::int32_t index, const ConvertItem& item);

  // Converts the item, reporting its steps through the control's gate, and records the outcome.
  // Out of memory ends the item as not written. Never throws.
  void run() noexcept;

  // Called with control->mutex held: makes the page loads and renders under way on the item's
  // document give up, where the library listens.
  void abortLocked();
  // The item's result is no longer wanted: what it has not finished is dropped, not written, and
  // it reports no further step. Not with control->mutex held.
  void abandon() { m_control->drop(m_abandoned); }

  const ItemOutcome& outcome() const { return m_outcome; }
  bool done = false;  // guarded by control->mutex

 private:
  class OpenDocument;
  class DocCopies;
  class LoadedPages;

  // The steps of convert, in order. Each records in m_outcome what it finds.
  void convert();
  bool boxOnly() const;  // pages load as their box alone, contents unread (the JPEG output)
  // Opens the item and sets how its pages load; null when it cannot be opened.
  vel_IPdfDoc* openDocument();
  // Loads the pages of the item's range that the document has, in order, with helpers on copies.
  // False when there is nothing to convert (an empty range, no memory for the page list); sets
  // `cutShort` when a stop ended the load.
  bool loadPages(vel_IPdfDoc* doc, DocCopies& copies, LoadedPages& loaded, bool* cutShort);
  // The convertor begun on the output folder with the loaded pages planned; null when the item
  // was abandoned or no convertor is made.
  std::unique_ptr<CConvertor> makeConvertor(vel_IPdfDoc* doc, const LoadedPages& loaded);
  // Converts the loaded pages one by one; true when a stop cut it short.
  bool convertPages(CConvertor& convertor, const LoadedPages& loaded);
  // Ends the output (or drops it when the item was abandoned) and records the item's result.
  void finish(std::unique_ptr<CConvertor>& convertor, bool cutShort);
  bool stopping() const { return m_control->stopRequested.load() != 0 || m_abandoned.load(); }
  void setDocument(vel_IPdfDoc* doc);

  std::shared_ptr<RunControl> m_control;
  ConversionSettings m_settings;
  std::int32_t m_index;
  ConvertItem m_item;
  ItemOutcome m_outcome;
  std::atomic<bool> m_abandoned{false};
  vel_IPdfDoc* m_doc = nullptr;  // guarded by control->mutex; set while the document is open
};

}  // namespace quillon::convert
