// One pool thread per worker; each takes the next file, pre-opens it for its page count, then
// runs a ConvertJob of one item and waits for its end event.
#include "quillon/cli/BatchConverter.h"

#include <condition_variable>
#include <sys/stat.h>
#include <thread>
#include <utility>

#include "folium/folium.h"
#include "platform/utf.h"
#include "quillon/convert/ConvertJob.h"
#include "quillon/convert/OutputName.h"

namespace {

std::string describeStatus(std::int32_t status) {
  switch (status) {
    case kFoliumNoFile: return "cannot read the file";
    case kFoliumNotPdf: return "not a PDF file";
    case kFoliumDamaged: return "damaged PDF file";
    case kFoliumPassword: return "needs a password (wrong or no --password)";
    case kFoliumNoMemory: return "out of memory";
    default: return "cannot open the file";
  }
}

// Records the events of one single-item run.
class FileSink : public IP2DMsgSink {
 public:
  explicit FileSink(BatchProgress& progress) : m_progress(progress) {}
  void OnJobBegin(std::int32_t) override {}
  void OnJobStep(std::int32_t, std::int32_t phase, std::int32_t value) override {
    if (phase == 0) {
      m_loaded = value;
      ++m_attempts;
    } else if (phase == 1 && m_attempts > 0) {
      ++m_converted;
      ++m_progress.pagesDone;
    } else if (phase == 2) {
      m_finished = true;
    }
  }
  void OnJobEnd(std::int32_t stopped) override {
    std::lock_guard lock(m_mutex);
    m_stopped = stopped != 0;
    m_ended = true;
    m_cv.notify_all();
  }
  void waitForEnd() {
    std::unique_lock lock(m_mutex);
    m_cv.wait(lock, [this] { return m_ended; });
  }

  std::int32_t loaded() const { return m_loaded; }
  std::int32_t attempts() const { return m_attempts; }
  std::int32_t converted() const { return m_converted; }
  bool finished() const { return m_finished; }
  bool stopped() const { return m_stopped; }

 private:
  BatchProgress& m_progress;
  std::int32_t m_loaded = 0;
  std::int32_t m_attempts = 0;
  std::int32_t m_converted = 0;
  bool m_finished = false;
  bool m_stopped = false;
  bool m_ended = false;
  std::mutex m_mutex;
  std::condition_variable m_cv;
};

bool fileExists(const std::u16string& path) {
  struct stat st {};
  return ::stat(platform::ToUtf8(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::u16string BatchConverter::expectedOutput(const std::u16string& pdfPath) const {
  char16_t folder[260] = {};
  m_settings.outputFolder.copy(folder, std::min<std::size_t>(m_settings.outputFolder.size(), 259));
  char16_t base[260] = {};
  if (!MakeOutputBase(pdfPath.c_str(), folder, base, 16)) return {};
  std::u16string path(base);
  switch (m_settings.type) {
    case kOutputText: return path + u".txt";
    case kOutputDocx: return path + u".docx";
    case kOutputJpeg: return path + u"_\u9875\u9762_0001.jpg";  // the first page's file
    default: return {};
  }
}

FileOutcome BatchConverter::convertFile(const std::string& path) {
  FileOutcome outcome;
  outcome.path = path;
  const std::u16string widePath = platform::ToUtf16(path);
  if (widePath.size() >= 260) {
    outcome.reason = "path too long (259 characters at most)";
    return outcome;
  }
  vel_IPdfDoc* doc = nullptr;
  std::int32_t status = kFoliumOk;
  const char* password = m_settings.password.empty() ? nullptr : m_settings.password.c_str();
  if (!LoadDocEx(widePath.c_str(), password, &doc, &status)) {
    outcome.reason = describeStatus(status);
    return outcome;
  }
  outcome.pages = doc->GetPageCount();
  m_progress.totalPages += outcome.pages;

  ConvertItem item;
  widePath.copy(item.path, widePath.size());
  item.pageCount = outcome.pages;
  item.firstPage = 1;
  item.lastPage = outcome.pages;

  ConvertJob job;
  job.AddItem(item);
  job.SetOutputFolder(m_settings.outputFolder);
  // The job takes over the document opened above instead of opening (and, for a damaged file,
  // repairing) it a second time.
  job.SetDocumentOpener([&doc](const ConvertItem&) { return std::exchange(doc, nullptr); });
  job.SetKeepPageImages(m_settings.keepPageImages);
  FileSink sink(m_progress);
  std::function<void()> stopper = [&job] { job.RequestStop(); };
  {
    std::lock_guard lock(m_mutex);
    m_stoppers.push_back(&stopper);
  }
  if (!m_stop.load()) {
    job.Start(m_settings.type, &sink);
    if (job.IsRunning()) sink.waitForEnd();
  }
  {
    std::lock_guard lock(m_mutex);
    std::erase(m_stoppers, &stopper);
  }
  // The worker clears its running mark after OnJobEnd; the job may be destroyed only then.
  while (job.IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  FreeDoc(doc);  // still ours when the job never started

  outcome.converted = sink.converted();
  if (sink.stopped() || m_stop.load()) {
    outcome.reason = "stopped";
  } else if (!sink.finished()) {
    outcome.reason = sink.attempts() == 0 ? "could not be opened for conversion" : "not converted";
  } else if (sink.loaded() < outcome.pages) {
    outcome.reason = "damaged PDF file: " + std::to_string(outcome.pages - sink.loaded()) +
                     " of " + std::to_string(outcome.pages) + " pages could not be read";
  } else {
    const std::u16string output = expectedOutput(widePath);
    if (output.empty() || !fileExists(output)) {
      outcome.reason = "cannot write the output file in the output folder";
    } else {
      outcome.ok = true;
    }
  }
  // Pages that were counted but never converted leave the total, so the rate stays honest.
  m_progress.totalPages -= outcome.pages - outcome.converted;
  return outcome;
}

std::vector<FileOutcome> BatchConverter::run(
    const std::vector<std::string>& files,
    const std::function<void(const FileOutcome&)>& onFileDone) {
  std::vector<FileOutcome> outcomes(files.size());
  m_progress.filesTotal = static_cast<int>(files.size());
  std::atomic<std::size_t> next{0};
  auto worker = [&] {
    for (;;) {
      const std::size_t i = next++;
      if (i >= files.size()) return;
      if (m_stop.load()) {
        outcomes[i].path = files[i];
        outcomes[i].reason = "stopped";
      } else {
        outcomes[i] = convertFile(files[i]);
      }
      ++m_progress.filesDone;
      std::lock_guard lock(m_mutex);
      if (onFileDone) onFileDone(outcomes[i]);
    }
  };
  const int count = std::max(1, std::min<int>(m_settings.workers, static_cast<int>(files.size())));
  std::vector<std::thread> threads;
  for (int t = 1; t < count; ++t) threads.emplace_back(worker);
  worker();
  for (std::thread& t : threads) t.join();
  return outcomes;
}

void BatchConverter::requestStop() {
  m_stop = true;
  std::lock_guard lock(m_mutex);
  for (std::function<void()>* stopper : m_stoppers) (*stopper)();
}
