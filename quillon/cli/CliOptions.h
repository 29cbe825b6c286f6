// The command line of quillon-cli:
//   quillon-cli [-t docx|txt|jpg] [-o DIR] [-j N] [--dpi N] [--password PW] [--memory-limit MIB]
//               [-q] FILE.pdf...
// Parsing only; nothing here touches files or settings.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "quillon/convert/Convertor.h"

struct CliOptions {
  std::optional<OutputType> type;           // -t; unset: the settings' output type
  std::optional<std::string> outputFolder;  // -o; unset: the settings' output folder
  int jobs = 0;                             // -j; 0: one per core
  std::optional<int> dpi;                   // --dpi
  std::optional<int> memoryLimitMiB;        // --memory-limit; 0: none; unset: a share of memory
  std::string password;                     // --password
  bool quiet = false;                       // -q
  bool keepPageImages = false;              // --keep-images (measurements)
  bool help = false;
  bool version = false;
  std::vector<std::string> files;
};

// Parses argv[1..]. On a usage error returns false with a one-line message in *error.
bool ParseCliOptions(int argc, const char* const* argv, CliOptions* options, std::string* error);

// The text of --help.
std::string CliUsage();
