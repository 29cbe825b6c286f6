// Converts corpus files to Word through the real quillon-cli, as the corpus tests all do: one
// run over the files, its settings in a private XDG data folder beside the output.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "scriba/tests/DocxTestSupport.h"

namespace docx_test {

// quillon-cli's exit status for `stems` (file names in QUILLON_CORPUS_DIR without ".pdf"),
// written to `dir`/out with `jobs` files at once; the settings go to `dir`/data.
inline int ConvertCorpusToDocx(const std::filesystem::path& dir,
                               const std::vector<std::string>& stems, int jobs) {
  setenv("XDG_DATA_HOME", (dir / "data").string().c_str(), 1);
  std::vector<std::string> argv = {std::string(QUILLON_BIN_DIR) + "/quillon-cli",
                                   "-q",
                                   "-t",
                                   "docx",
                                   "-j",
                                   std::to_string(jobs),
                                   "-o",
                                   (dir / "out").string()};
  for (const std::string& stem : stems) {
    argv.push_back(std::string(QUILLON_CORPUS_DIR) + "/" + stem + ".pdf");
  }
  return RunProcess(argv);
}

}  // namespace docx_test
