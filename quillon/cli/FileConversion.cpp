// The child's main thread only waits for signals (sigwait): the job's end arrives as SIGUSR1 from
// the sink, a stop as SIGINT or SIGTERM, so there is no polling and nothing runs in a handler.
// Windows has neither fork nor these signals: the conversion runs in the program's own process,
// the end wakes a condition variable and a stop is a flag (set by the console's Ctrl+C handler or
// the batch's time ceiling) looked at ten times a second.
#include "quillon/cli/FileConversion.h"

#ifndef _WIN32
#include <signal.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "common/paths.h"
#include "folium/folium.h"
#include "platform/utf.h"
#include "quillon/cli/ChildReport.h"
#include "quillon/convert/ConvertJob.h"

namespace cli {
namespace {

#ifdef _WIN32
std::atomic<bool> g_stopRequested{false};
#endif

void writeAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

std::string describeStatus(std::int32_t status) {
  switch (status) {
    case kFoliumNoFile: return "cannot read the file";
    case kFoliumNotPdf: return "not a PDF file";
    case kFoliumDamaged: return "damaged PDF file";
    case kFoliumPassword: return "needs a password (none given, or a wrong one)";
    case kFoliumNoMemory: return "out of memory";
    default: return "cannot open the file";
  }
}

// "page 4" or "pages 2, 7, 9".
std::string pageList(const std::vector<std::int32_t>& pages) {
  std::string text = pages.size() == 1 ? "page " : "pages ";
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(pages[i]);
  }
  return text;
}

std::vector<std::int32_t> pagesWith(const ItemOutcome& outcome, PageFault fault) {
  std::vector<std::int32_t> pages;
  for (const PageFailure& f : outcome.failedPages) {
    if (f.fault == fault) pages.push_back(f.page);
  }
  return pages;
}

// Records the events the report needs and wakes the main thread at the end. The page-done lines
// only move the progress bar, so they are sent at most every 50 ms: a line per page would be a
// write to the pipe per page, time a long document spends after every page is loaded.
class ChildSink : public IP2DMsgSink {
 public:
  explicit ChildSink(int fd) : m_fd(fd) {}
  void OnJobBegin(std::int32_t) override {}
  // The job sends one event at a time.
  void OnJobStep(std::int32_t, std::int32_t phase, std::int32_t) override {
    if (phase == 1 && m_loadAttempts > 0) {
      ++m_unsent;
      const auto now = std::chrono::steady_clock::now();
      if (now - m_lastSent >= kSendEvery) {
        sendPagesDone();
        m_lastSent = now;
      }
    }
    if (phase == 0) ++m_loadAttempts;
  }
  void OnJobEnd(std::int32_t) override {
    sendPagesDone();
#ifdef _WIN32
    {
      const std::lock_guard lock(m_mutex);
      m_ended = true;
    }
    m_endCondition.notify_all();
#else
    m_ended = true;
    ::kill(::getpid(), SIGUSR1);
#endif
  }
  bool ended() const { return m_ended.load(); }
#ifdef _WIN32
  // True once the job has ended; false when `wait` passed first.
  bool waitEnd(std::chrono::milliseconds wait) {
    std::unique_lock lock(m_mutex);
    return m_endCondition.wait_for(lock, wait, [this] { return m_ended.load(); });
  }
#endif

 private:
  static constexpr std::chrono::milliseconds kSendEvery{50};

  void sendPagesDone() {
    std::string lines;
    for (; m_unsent > 0; --m_unsent) lines += pageDoneLine();
    if (!lines.empty()) writeAll(m_fd, lines);
  }

  std::atomic<bool> m_ended{false};
#ifdef _WIN32
  std::mutex m_mutex;
  std::condition_variable m_endCondition;
#endif
  int m_fd;
  std::atomic<int> m_loadAttempts{0};
  int m_unsent = 0;
  std::chrono::steady_clock::time_point m_lastSent{};
};

}  // namespace

#ifdef _WIN32
void requestStop() { g_stopRequested = true; }
void clearStopRequest() { g_stopRequested = false; }
#endif

std::string describeOutcome(const ItemOutcome& outcome, std::int32_t openStatus,
                            std::int32_t pages) {
  std::vector<std::string> parts;
  switch (outcome.result) {
    case ItemResult::Converted: return {};
    case ItemResult::OpenFailed: return describeStatus(openStatus);
    case ItemResult::NotReached: return "not converted";
    case ItemResult::NoOutput: return "nothing to convert";
    case ItemResult::Abandoned:
      return "stopped while the PDF library was still working on it: not converted";
    case ItemResult::Stopped: parts.push_back("stopped"); break;
    case ItemResult::WriteFailed: parts.push_back("cannot write the output file"); break;
    case ItemResult::PagesFailed: break;
  }
  const std::vector<std::int32_t> unread = pagesWith(outcome, PageFault::Load);
  if (!unread.empty()) {
    parts.push_back("damaged PDF file: " + std::to_string(unread.size()) + " of " +
                    std::to_string(pages) + " pages could not be read (" + pageList(unread) + ")");
  }
  const std::vector<std::int32_t> unconverted = pagesWith(outcome, PageFault::Convert);
  if (!unconverted.empty()) parts.push_back(pageList(unconverted) + " could not be converted");
  const std::vector<std::int32_t> unwritten = pagesWith(outcome, PageFault::Write);
  if (!unwritten.empty()) parts.push_back(pageList(unwritten) + " could not be written");
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : "; ") + part;
  return text;
}

FileOutcome convertFileHere(const std::string& path, const BatchSettings& settings, int reportFd,
                            bool* stopped) {
  if (stopped != nullptr) *stopped = false;
#ifndef _WIN32
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGUSR1);
  // Before any thread exists, so that every thread inherits the mask and only sigwait takes them.
  ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
#endif

  FileOutcome result;
  result.path = path;
  const std::u16string widePath = platform::ToUtf16(path);
  if (widePath.size() >= kMaxPath) {
    result.reason = "path too long (259 characters at most)";
    writeAll(reportFd, outcomeLines(result));
    return result;
  }
  ConvertItem item;
  widePath.copy(item.path, widePath.size());
  // The document's own page count bounds the range (the job clamps it); no count is promised.
  item.pageCount = 0;
  item.firstPage = settings.firstPage;
  item.lastPage = settings.lastPage;

  auto openStatus = std::make_shared<std::atomic<std::int32_t>>(kFoliumOk);
  auto pageCount = std::make_shared<std::atomic<std::int32_t>>(0);
  ConvertJob job;
  job.AddItem(item);
  job.SetOutputFolder(settings.outputFolder);
  job.SetKeepPageImages(settings.keepPageImages);
  job.SetThreads(settings.pageThreads);
  job.SetClearLeftovers(false);
  job.SetOcr(settings.ocr);
  const std::string password = settings.password;
  job.SetDocumentOpener([=](const ConvertItem& it) -> vel_IPdfDoc* {
    vel_IPdfDoc* doc = nullptr;
    std::int32_t status = kFoliumOk;
    if (LoadDocEx(it.path, password.empty() ? nullptr : password.c_str(), &doc, &status) == 0) {
      *openStatus = status;
      return nullptr;
    }
    const std::int32_t count = doc->GetPageCount();
    *pageCount = count;
    const std::int32_t inRange =
        std::max(0, std::min(it.lastPage, count) - std::min(it.firstPage, count + 1) + 1);
    writeAll(reportFd, pagesLine(count, inRange));
    return doc;
  });
  ChildSink sink(reportFd);
  job.Start(settings.type, &sink);
  // Not running without an end event: no worker could be made. (The end event comes before the
  // worker clears its running mark, so a fast run is not mistaken for this.)
  if (!job.IsRunning() && !sink.ended()) {
    result.reason = "cannot start the conversion";
    writeAll(reportFd, outcomeLines(result));
    return result;
  }
#ifdef _WIN32
  bool stopAsked = false;
  while (!sink.waitEnd(std::chrono::milliseconds(100))) {
    if (!stopAsked && g_stopRequested.load()) {
      stopAsked = true;
      if (stopped != nullptr) *stopped = true;
      job.RequestStop();
    }
  }
#else
  for (;;) {
    int signal = 0;
    if (::sigwait(&signals, &signal) != 0) continue;
    if (signal == SIGUSR1) break;
    if (stopped != nullptr) *stopped = true;
    job.RequestStop();
  }
#endif
  job.Join();  // OnJobEnd was sent: the worker is returning
  const ItemOutcome& outcome = job.Outcome(0);
  result.pages = pageCount->load();
  result.converted = outcome.pagesConverted;
  result.failedPages = outcome.failedPages;
  result.ocrPages = outcome.ocrPages;
  result.ok = outcome.result == ItemResult::Converted;
  result.reason = describeOutcome(outcome, openStatus->load(), result.pages);
  if (outcome.result == ItemResult::NoOutput && result.pages > 0 &&
      settings.firstPage > result.pages) {
    result.reason = "not converted: --pages starts after the last page (" +
                    std::to_string(result.pages) + (result.pages == 1 ? " page)" : " pages)");
  }
  writeAll(reportFd, outcomeLines(result));
  return result;
}

}  // namespace cli
