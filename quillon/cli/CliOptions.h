// The command line of quillon-cli:
//   quillon-cli [-t docx|txt|jpg] [-o DIR] [-j N] [--threads N] [--dpi N] [--pages N-M] [--timeout
//   S]
//               [--password-file FILE | --ask-password | --password PW] [--report FILE]
//               [--memory-limit MIB] [--ocr on|off|auto] [--ocr-lang LANGS] [-q] FILE.pdf...
//   quillon-cli --dump-layout DIR [--password-file FILE | --ask-password | --password PW]
//   FILE.pdf...
// Parsing only; nothing here touches files or settings.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "quillon/cli/PageRange.h"
#include "quillon/convert/Convertor.h"
#include "quillon/convert/OcrSettings.h"

// The time one file may take before its conversion is ended: far above what any real file needs
// (a 10 000-page document converts in a few minutes), so only a file the PDF library cannot
// finish meets it.
constexpr int kDefaultTimeoutSeconds = 1800;

struct CliOptions {
  std::optional<OutputType> type;               // -t; unset: the settings' output type
  std::optional<std::string> outputFolder;      // -o; unset: the settings' output folder
  int jobs = 0;                                 // -j; 0: as many as threads
  int threads = 0;                              // --threads; 0: one per core
  std::optional<int> dpi;                       // --dpi
  std::optional<int> memoryLimitMiB;            // --memory-limit; 0: none; unset: a share of memory
  std::string password;                         // --password
  bool havePassword = false;                    // --password was given (it may be empty)
  std::optional<std::string> passwordFile;      // --password-file
  bool askPassword = false;                     // --ask-password
  std::optional<PageRange> pages;               // --pages
  std::optional<std::string> report;            // --report FILE: a JSON line per file
  int timeoutSeconds = kDefaultTimeoutSeconds;  // --timeout; 0: no ceiling
  bool quiet = false;                           // -q
  bool keepPageImages = false;                  // --keep-images (measurements)
  OcrMode ocr = OcrMode::Auto;                  // --ocr
  std::string ocrLanguages;                     // --ocr-lang; empty: the interface language's
  std::optional<std::string> dumpLayout;  // --dump-layout DIR: page layouts as JSON, no output
  bool help = false;
  bool version = false;
  std::vector<std::string> files;
};

// Parses argv[1..]. On a usage error returns false with a one-line message in *error.
bool ParseCliOptions(int argc, const char* const* argv, CliOptions* options, std::string* error);

// The text of --help.
std::string CliUsage();
