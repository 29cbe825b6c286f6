// Plain text with decimal numbers: a reason may hold any byte but a line feed, which the writer
// replaces.
#include "quillon/cli/ChildReport.h"

#include <cstdlib>

namespace cli {

std::string pagesLine(std::int32_t pages, std::int32_t toConvert) {
  return "T " + std::to_string(pages) + " " + std::to_string(toConvert) + "\n";
}

std::string pageDoneLine() { return "P\n"; }

std::string outcomeLines(const FileOutcome& outcome) {
  std::string out;
  for (const PageFailure& f : outcome.failedPages) {
    out += "F " + std::to_string(f.page) + " " + std::to_string(static_cast<int>(f.fault)) + "\n";
  }
  for (const OcrPage& o : outcome.ocrPages) {
    out += "O " + std::to_string(o.page) + " " + std::to_string(static_cast<int>(o.result)) + " " +
           std::to_string(static_cast<long>(o.confidence * 100 + 0.5f)) + " " +
           std::to_string(o.words) + "\n";
  }
  std::string reason = outcome.reason;
  for (char& c : reason) {
    if (c == '\n') c = ' ';
  }
  out += "X " + std::to_string(outcome.ok ? 1 : 0) + " " + std::to_string(outcome.converted) + " " +
         reason + "\n";
  return out;
}

// Bytes after the last line feed wait in m_pending for a later call. Feeding "P\nP" returns 1 and
// keeps the second "P"; feeding "\n" next returns 1 again.
std::int32_t ChildReportReader::feed(const char* data, std::size_t size) {
  std::int32_t pagesDone = 0;
  m_pending.append(data, size);
  std::size_t start = 0;
  for (std::size_t end; (end = m_pending.find('\n', start)) != std::string::npos; start = end + 1) {
    parseLine(m_pending.substr(start, end - start), &pagesDone);
  }
  // start is one past the last line feed, or 0 when none came, and then nothing is erased.
  m_pending.erase(0, start);
  return pagesDone;
}

void ChildReportReader::parseLine(const std::string& line, std::int32_t* pagesDone) {
  if (line.empty() || m_complete) return;
  const char* p = line.c_str() + 1;
  char* end = nullptr;
  switch (line[0]) {
    case 'T':
      m_outcome.pages = static_cast<std::int32_t>(std::strtol(p, &end, 10));
      m_pagesToConvert = static_cast<std::int32_t>(std::strtol(end, nullptr, 10));
      break;
    case 'P': ++*pagesDone; break;
    case 'F': {
      PageFailure f;
      f.page = static_cast<std::int32_t>(std::strtol(p, &end, 10));
      const long fault = std::strtol(end, nullptr, 10);
      f.fault = fault == 1 ? PageFault::Convert : fault == 2 ? PageFault::Write : PageFault::Load;
      m_outcome.failedPages.push_back(f);
      break;
    }
    case 'O': {
      OcrPage o;
      o.page = static_cast<std::int32_t>(std::strtol(p, &end, 10));
      const long result = std::strtol(end, &end, 10);
      o.result = result == 1   ? OcrResult::Dropped
                 : result == 2 ? OcrResult::Failed
                               : OcrResult::Recognised;
      o.confidence = static_cast<float>(std::strtol(end, &end, 10)) / 100.0f;
      o.words = static_cast<std::int32_t>(std::strtol(end, nullptr, 10));
      m_outcome.ocrPages.push_back(o);
      break;
    }
    case 'X': {
      m_outcome.ok = std::strtol(p, &end, 10) == 1;
      m_outcome.converted = static_cast<std::int32_t>(std::strtol(end, &end, 10));
      if (*end == ' ') ++end;
      m_outcome.reason = end;
      m_complete = true;
      break;
    }
    default: break;
  }
}

}  // namespace cli
