// Numbers are plain decimals; seconds keep milliseconds. The file is written with write(2), one
// call per line, so no stdio buffer holds a finished file's line when the process is killed.
#include "quillon/cli/RunReport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "common/paths.h"
#include "platform/fd.h"
#include "platform/utf.h"
#include "quillon/cli/JsonText.h"
#include "quillon/convert/OutputName.h"

namespace cli {
namespace {

// Turns the outcome of one input file into a line of JSON and puts it into the report file.
// OutputsOf works out the names the conversion would have used and keeps those found on disk,
// ReportLine joins them with the outcome's facts, and RunReport::write sends the line out. A
// successful open must come before write has any effect; a failed write is only remembered, for
// the caller to ask about at the end.
const char* faultName(PageFault fault) {
  switch (fault) {
    case PageFault::Load: return "read";
    case PageFault::Convert: return "convert";
    case PageFault::Write: return "write";
  }
  return "read";
}

const char* ocrResultName(OcrResult result) {
  switch (result) {
    case OcrResult::Recognised: return "recognised";
    case OcrResult::Dropped: return "dropped";
    case OcrResult::Failed: return "failed";
  }
  return "failed";
}

// The order of the tests decides: an interrupted file with some pages converted is "stopped", not
// "partial". This relies on the reason's text beginning with "stopped", so rewording that reason
// changes the status.
const char* statusName(const FileOutcome& outcome, bool interrupted) {
  if (outcome.ok) return "converted";
  if (interrupted && outcome.reason.starts_with("stopped")) return "stopped";
  if (outcome.converted > 0) return "partial";
  return "failed";
}

bool exists(const std::u16string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(std::filesystem::path(path), ec);
}

}  // namespace

std::vector<std::string> OutputsOf(const FileOutcome& outcome, const BatchSettings& settings) {
  std::vector<std::string> outputs;
  if (outcome.converted <= 0) return outputs;
  const std::u16string pdf = platform::ToUtf16(outcome.path);
  char16_t folder[kMaxPath] = {};
  auto pathFor = [&](int page) {
    // MakeOutputPath appends the separator to the folder it is given: a fresh copy each time.
    std::fill(std::begin(folder), std::end(folder), u'\0');
    settings.outputFolder.copy(folder,
                               std::min<std::size_t>(settings.outputFolder.size(), kMaxPath - 1));
    return MakeOutputPath(pdf.c_str(), folder, settings.type, page);
  };
  if (settings.type != kOutputJpeg) {
    const std::u16string path = pathFor(1);
    if (exists(path)) outputs.push_back(platform::ToUtf8(path));
    return outputs;
  }
  // Pages are converted in order: the first `converted` pages of the range that did not fail.
  std::int32_t left = outcome.converted;
  const std::int32_t last = std::min(settings.lastPage, outcome.pages);
  for (std::int32_t page = settings.firstPage; page <= last && left > 0; ++page) {
    const bool failed = std::any_of(outcome.failedPages.begin(), outcome.failedPages.end(),
                                    [page](const PageFailure& f) { return f.page == page; });
    if (failed) continue;
    --left;
    const std::u16string path = pathFor(page);
    if (exists(path)) outputs.push_back(platform::ToUtf8(path));
  }
  return outputs;
}

std::string ReportLine(const FileOutcome& outcome, const std::vector<std::string>& outputs,
                       bool interrupted) {
  std::string line =
      "{\"path\": " + JsonString(outcome.path) + ", \"status\": \"" +
      statusName(outcome, interrupted) + "\", \"reason\": " + JsonString(outcome.reason) +
      ", \"pages\": " + std::to_string(outcome.pages) +
      ", \"pages_converted\": " + std::to_string(outcome.converted) + ", \"pages_failed\": [";
  for (std::size_t i = 0; i < outcome.failedPages.size(); ++i) {
    const PageFailure& f = outcome.failedPages[i];
    line += std::string(i > 0 ? ", " : "") + "{\"page\": " + std::to_string(f.page) +
            ", \"fault\": \"" + faultName(f.fault) + "\"}";
  }
  line += "], \"ocr_pages\": [";
  for (std::size_t i = 0; i < outcome.ocrPages.size(); ++i) {
    const OcrPage& o = outcome.ocrPages[i];
    char confidence[32];
    std::snprintf(confidence, sizeof confidence, "%.1f", o.confidence);
    line += std::string(i > 0 ? ", " : "") + "{\"page\": " + std::to_string(o.page) +
            ", \"result\": \"" + ocrResultName(o.result) + "\", \"confidence\": " + confidence +
            ", \"words\": " + std::to_string(o.words) + "}";
  }
  line += "], \"outputs\": [";
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    line += (i > 0 ? ", " : "") + JsonString(outputs[i]);
  }
  // A file that ran shows at least a millisecond (a missing file fails in a fraction of one), so
  // that 0.000 still means a file that was never started.
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.3f",
                outcome.seconds > 0 ? std::max(0.001, outcome.seconds) : 0.0);
  return line + "], \"seconds\": " + seconds + "}\n";
}

std::string OcrSummary(const FileOutcome& outcome) {
  std::string recognised, kept;
  double sum = 0;
  int count = 0;
  for (const OcrPage& o : outcome.ocrPages) {
    if (o.result == OcrResult::Recognised) {
      recognised += (recognised.empty() ? "" : ", ") + std::to_string(o.page);
      sum += o.confidence;
      ++count;
      continue;
    }
    char confidence[64];
    if (o.result == OcrResult::Dropped) {
      std::snprintf(confidence, sizeof confidence, " (confidence %.0f, %d words)", o.confidence,
                    static_cast<int>(o.words));
    } else {
      std::snprintf(confidence, sizeof confidence, " (could not be read)");
    }
    kept += (kept.empty() ? "" : ", ") + std::to_string(o.page) + confidence;
  }
  std::string text;
  if (count > 0) {
    char mean[48];
    std::snprintf(mean, sizeof mean, " (mean confidence %.0f)", sum / count);
    text = std::string(count == 1 ? "page " : "pages ") + recognised + " read as text" + mean;
  }
  if (!kept.empty()) {
    text += std::string(text.empty() ? "" : "; ") + "kept as pictures: " + kept;
  }
  return text;
}

RunReport::~RunReport() {
  if (m_fd >= 0) ::close(m_fd);
}

bool RunReport::open(const std::string& path, std::string* error) {
  m_fd = platform::OpenPath(path, O_WRONLY | O_CREAT | O_TRUNC);
  if (m_fd < 0) {
    *error = "cannot write the report " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// Without an open file this does nothing, so callers need not check first. After a failure the
// rest of the line is dropped, but later lines are still tried.
void RunReport::write(const std::string& line) {
  if (m_fd < 0) return;
  std::size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = ::write(m_fd, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      m_writeFailed = true;
      return;
    }
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace cli
