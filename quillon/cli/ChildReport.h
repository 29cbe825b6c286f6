// What a conversion child tells its parent through a pipe, one line at a time (each line one
// write, shorter than PIPE_BUF, so lines of different threads never mix):
//   "T <pages> <to convert>"  the document is open and has that many pages, that many of them
//                             in the range
//   "P"                       one more page converted
//   "F <page> <fault>"        a page that failed (fault: 0 load, 1 convert, 2 write)
//   "O <page> <result> <confidence> <words>"   a page text recognition was tried on (result:
//                             0 recognised, 1 dropped, 2 failed; confidence in hundredths)
//   "X <ok> <converted> <reason>"   the outcome; always the last line
// A pipe that closes without the outcome line means the child died.
#pragma once

#include <cstdint>
#include <string>

#include "quillon/cli/BatchConverter.h"

namespace cli {

std::string pagesLine(std::int32_t pages, std::int32_t toConvert);
std::string pageDoneLine();
// The failed pages and the outcome line.
std::string outcomeLines(const FileOutcome& outcome);

// Parses the lines of one child as they arrive, in pieces of any size.
class ChildReportReader {
 public:
  explicit ChildReportReader(std::string path) { m_outcome.path = std::move(path); }
  // Returns the pages converted since the last call.
  std::int32_t feed(const char* data, std::size_t size);

  bool complete() const { return m_complete; }
  std::int32_t pages() const { return m_outcome.pages; }
  std::int32_t pagesToConvert() const { return m_pagesToConvert; }
  FileOutcome& outcome() { return m_outcome; }

 private:
  void parseLine(const std::string& line, std::int32_t* pagesDone);

  std::string m_pending;
  FileOutcome m_outcome;
  bool m_complete = false;
  std::int32_t m_pagesToConvert = 0;
};

}  // namespace cli
