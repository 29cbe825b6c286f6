// Threads: the owned worker runs Run; each item runs on an item thread that shares only the
// RunControl and its own ItemConversion (both behind shared pointers) with the worker, so that an
// abandoned item can finish whenever the library returns without touching the job.
#include "quillon/convert/ConvertJob.h"

#include "common/paths.h"
#include "common/saturate.h"
#include "quillon/convert/OutputName.h"
#include "quillon/convert/TempOutput.h"

using quillon::convert::ConversionSettings;
using quillon::convert::ItemConversion;
using quillon::convert::RunControl;

namespace {

bool samePath(const char16_t* a, const char16_t* b) {
  for (std::size_t i = 0; i < kMaxPath; ++i) {
    if (a[i] != b[i]) return false;
    if (a[i] == u'\0') return true;
  }
  return true;
}

}  // namespace

ConvertJob::ConvertJob() : m_control(std::make_shared<RunControl>()) {}

int ConvertJob::DefaultThreads() {
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

ConvertJob::~ConvertJob() {
  RequestStop();
  Join();
}

void ConvertJob::Join() {
  if (m_worker.joinable()) m_worker.join();
}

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

std::int32_t ConvertJob::SetItemRange(std::int32_t index, std::int32_t first, std::int32_t last) {
  if (index < 0 || index >= Count()) return 0;
  ConvertItem& item = m_items[static_cast<std::size_t>(index)];
  if (first < 1 || first > last || last > item.pageCount) return 0;
  item.firstPage = first;
  item.lastPage = last;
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
  return SaturateCast<std::int32_t>(total);
}

bool ConvertJob::IsRunning() const { return m_running.load(); }

const ItemOutcome& ConvertJob::Outcome(std::int32_t index) const {
  static const ItemOutcome kNone{};
  if (index < 0 || static_cast<std::size_t>(index) >= m_outcomes.size()) return kNone;
  return m_outcomes[static_cast<std::size_t>(index)];
}

void ConvertJob::Start(OutputType type, IP2DMsgSink* sink) {
  // A running worker reads type and sink without a lock, so they change only while idle.
  if (m_running.load()) return;
  // The previous worker sent its last event already: it is at most returning.
  Join();
  m_outputType = type;
  m_sink = sink;
  m_outcomes.assign(m_items.size(), ItemOutcome{});
  m_control->stopRequested = 0;
  m_running = true;
  try {
    m_worker = std::thread(&ConvertJob::Run, this);
  } catch (...) {
    // No thread could be made: the job stays idle, as after a stopped run.
    m_running = false;
    m_control->stopRequested = 1;
  }
}

void ConvertJob::RequestStop() {
  m_control->stopRequested = 1;
  // Taking the mutex orders the flag before the worker's next look at it, so no wake-up is lost.
  { std::lock_guard lock(m_control->mutex); }
  m_control->changed.notify_all();
}

ConversionSettings ConvertJob::settings() const {
  ConversionSettings settings;
  settings.type = m_outputType;
  settings.factory = m_factory;
  settings.opener = m_opener;
  settings.outputFolder = m_outputFolder;
  settings.keepPageImages = m_keepPageImages;
  settings.threads = m_threads;
  settings.ocr = m_ocr;
  return settings;
}

void ConvertJob::Run() {
  if (m_outcomes.size() != m_items.size()) m_outcomes.assign(m_items.size(), ItemOutcome{});
  m_control->setSink(m_sink);
  if (m_sink != nullptr) {
    const std::int64_t total = static_cast<std::int64_t>(Count()) + 2LL * TotalPages();
    m_sink->OnJobBegin(SaturateCast<std::int32_t>(total));
  }
  if (m_clearLeftovers && m_control->stopRequested.load() == 0) {
    // Leftovers of killed runs in the output folder go before this run adds its own.
    char16_t folder[kMaxPath] = {};
    FillOutputFolder(m_outputFolder, folder);
    if (folder[0] != u'\0') quillon::convert::RemoveStaleTemporaries(folder);
  }
  for (std::int32_t i = Count() - 1; i >= 0; --i) {
    if (m_control->stopRequested.load() != 0) break;
    if (!convertWatched(i)) break;
  }
  const std::int32_t stop = m_control->stopRequested.load() != 0 ? 1 : 0;
  if (m_sink != nullptr) m_sink->OnJobEnd(stop);
  m_running = false;  // the last touch of *this: the owner may destroy the job from here on
}

bool ConvertJob::convertWatched(std::int32_t index) {
  const auto conversion = std::make_shared<ItemConversion>(
      m_control, settings(), index, m_items[static_cast<std::size_t>(index)]);
  const std::shared_ptr<RunControl> control = m_control;
  std::thread thread;
  try {
    thread = std::thread([conversion, control] {
      conversion->run();
      std::lock_guard lock(control->mutex);
      conversion->done = true;
      control->changed.notify_all();
    });
  } catch (...) {
    // No thread to spare: convert here, without the means to abandon it.
    conversion->run();
    m_outcomes[static_cast<std::size_t>(index)] = conversion->outcome();
    return true;
  }
  std::unique_lock lock(control->mutex);
  control->changed.wait(lock, [&] { return conversion->done || control->stopRequested != 0; });
  if (!conversion->done) {
    // Stopped: page loads and renders give up where the library listens; what it converted by
    // then is still written, within the grace.
    conversion->abortLocked();
    control->changed.wait_for(lock, m_stopGrace, [&] { return conversion->done; });
  }
  if (conversion->done) {
    lock.unlock();
    thread.join();
    m_outcomes[static_cast<std::size_t>(index)] = conversion->outcome();
    return true;
  }
  // Still inside the library: its result is dropped and nothing of it is reported any more.
  lock.unlock();
  conversion->abandon();
  thread.detach();
  ItemOutcome abandoned;
  abandoned.result = ItemResult::Abandoned;
  m_outcomes[static_cast<std::size_t>(index)] = abandoned;
  return false;
}

void ConvertJob::ConvertOne(std::int32_t index, const ConvertItem& item) {
  m_control->setSink(m_sink);
  ItemConversion conversion(m_control, settings(), index, item);
  conversion.run();
  if (index >= 0 && static_cast<std::size_t>(index) >= m_outcomes.size() &&
      static_cast<std::size_t>(index) < m_items.size()) {
    m_outcomes.resize(m_items.size());
  }
  if (index >= 0 && static_cast<std::size_t>(index) < m_outcomes.size()) {
    m_outcomes[static_cast<std::size_t>(index)] = conversion.outcome();
  }
}
