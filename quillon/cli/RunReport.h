// The run report of --report FILE: one JSON object per input file, one line each, written as each
// file finishes, with the facts the terminal report gives:
//   {"path": "/abs/a.pdf", "status": "partial", "reason": "page 2 could not be converted",
//    "pages": 3, "pages_converted": 2, "pages_failed": [{"page": 2, "fault": "convert"}],
//    "outputs": ["/out/a.docx"], "seconds": 1.25}
// status: "converted" (every page of the range), "partial" (an output without some pages),
// "failed" (no output), "stopped" (an interrupt ended it; pages converted so far are kept).
// fault: "read", "convert" or "write". reason is empty when converted.
#pragma once

#include <string>
#include <vector>

#include "quillon/cli/BatchConverter.h"

namespace cli {

// The files the outcome left in the output folder, by the convertors' naming rule: the document's
// file, or for JPEG the file of each page converted. Only names that exist are listed.
std::vector<std::string> OutputsOf(const FileOutcome& outcome, const BatchSettings& settings);

// The report's line for one file, ending in '\n'. `interrupted`: the run was interrupted.
// What text recognition did with the file's scanned pages, for a person: "pages 1, 2 read as
// text (mean confidence 93); kept as pictures: 3 (confidence 31, 12 words)". Empty when it
// tried none.
std::string OcrSummary(const FileOutcome& outcome);

std::string ReportLine(const FileOutcome& outcome, const std::vector<std::string>& outputs,
                       bool interrupted);

// The report file: created (or emptied) by open, each line written whole as it comes so that a
// run that is killed leaves the lines of the files finished before.
class RunReport {
 public:
  RunReport() = default;
  ~RunReport();
  RunReport(const RunReport&) = delete;
  RunReport& operator=(const RunReport&) = delete;

  // False with a one-line message when the file cannot be created.
  bool open(const std::string& path, std::string* error);
  bool isOpen() const { return m_fd >= 0; }
  // Remembers a failed write (full disk): the run then ends with a failure status.
  void write(const std::string& line);
  bool writeFailed() const { return m_writeFailed; }

 private:
  int m_fd = -1;
  bool m_writeFailed = false;
};

}  // namespace cli
