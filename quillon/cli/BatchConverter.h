// Converts a list of PDF files, each in a child process of its own, several at once. A child that
// crashes inside the PDF library, hangs in it past the time ceiling, or is ended by an interrupt
// fails alone: its file is reported with the reason and whatever it was writing is removed. The
// children report their progress and their outcome (read from the job, never guessed from the
// output folder) through a pipe.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "quillon/convert/Convertor.h"
#include "quillon/convert/ItemOutcome.h"
#include "quillon/convert/OcrSettings.h"

struct BatchSettings {
  OutputType type = kOutputText;
  std::u16string outputFolder;  // absolute, existing, writable
  std::string password;
  int workers = 1;
  int pageThreads = 1;  // threads each file's pages are loaded and rendered with
  bool keepPageImages = false;
  OcrSettings ocr;
  int timeoutSeconds = 0;             // per file; 0: none
  std::int32_t firstPage = 1;         // the range of every file, 1-based and inclusive
  std::int32_t lastPage = INT32_MAX;  // past the end: to the last page
};

struct FileOutcome {
  std::string path;
  bool ok = false;
  std::string reason;      // why it failed; empty when ok
  std::int32_t pages = 0;  // pages of the document
  std::int32_t converted = 0;
  std::vector<PageFailure> failedPages;
  std::vector<OcrPage> ocrPages;  // pages text recognition was tried on, in page order
  double seconds = 0;             // from its process's start to its end; 0 when never started
};

struct BatchProgress {
  std::int64_t totalPages = 0;
  std::int64_t pagesDone = 0;
  int filesDone = 0;
  int filesTotal = 0;
};

class BatchConverter {
 public:
  explicit BatchConverter(BatchSettings settings) : m_settings(std::move(settings)) {}

  // Blocks until every file is done, or until SIGINT or SIGTERM: then the running children are
  // asked to stop (they keep the pages converted so far), ended after a short grace, and the files
  // not yet started are reported as not converted. Must be called while the process has a single
  // thread (children are forked). `onFileDone` is called as each file finishes, `onTick` at least
  // every tenth of a second while files run (for a progress display); either may be empty.
  std::vector<FileOutcome> run(const std::vector<std::string>& files,
                               const std::function<void(const FileOutcome&)>& onFileDone,
                               const std::function<void()>& onTick);
  bool interrupted() const { return m_interrupted; }
  const BatchProgress& progress() const { return m_progress; }

 private:
  BatchSettings m_settings;
  BatchProgress m_progress;
  bool m_interrupted = false;
};
