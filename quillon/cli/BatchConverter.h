// Converts a list of PDF files with one ConvertJob per file, several files at once. Each file is
// opened once beforehand to learn its page count and, when it cannot be opened, why. A file
// fails when it cannot be opened, when pages could not be read, or when its output is missing
// afterwards; every failure keeps its reason for the report.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "quillon/convert/Convertor.h"

struct BatchSettings {
  OutputType type = kOutputText;
  std::u16string outputFolder;  // absolute, existing, writable
  std::string password;
  int workers = 1;
  bool keepPageImages = false;
};

struct FileOutcome {
  std::string path;
  bool ok = false;
  std::string reason;       // why it failed; empty when ok
  std::int32_t pages = 0;   // pages of the document
  std::int32_t converted = 0;
};

// Progress counters, readable from any thread while the batch runs.
struct BatchProgress {
  std::atomic<std::int64_t> totalPages{0};
  std::atomic<std::int64_t> pagesDone{0};
  std::atomic<int> filesDone{0};
  std::atomic<int> filesTotal{0};
};

class BatchConverter {
 public:
  explicit BatchConverter(BatchSettings settings) : m_settings(std::move(settings)) {}

  // Blocks until every file is done or stopped. `onFileDone` is called on worker threads
  // (serialised) as each file finishes.
  std::vector<FileOutcome> run(const std::vector<std::string>& files,
                               const std::function<void(const FileOutcome&)>& onFileDone);
  // Asks every running job to stop; files not yet started are not converted.
  void requestStop();
  bool stopped() const { return m_stop.load(); }
  const BatchProgress& progress() const { return m_progress; }

 private:
  FileOutcome convertFile(const std::string& path);
  std::u16string expectedOutput(const std::u16string& pdfPath) const;

  BatchSettings m_settings;
  BatchProgress m_progress;
  std::atomic<bool> m_stop{false};
  std::mutex m_mutex;  // guards m_stoppers and onFileDone calls
  std::vector<std::function<void()>*> m_stoppers;
};
