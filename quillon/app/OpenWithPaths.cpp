// Command-line filtering for "open with": no option of our own is read, so nothing here can make
// a start fail.
#include "quillon/app/OpenWithPaths.h"

#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

std::vector<fs::path> OpenWithPaths(const std::vector<std::string>& args) {
  std::vector<fs::path> out;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "-Loader" || args[i].empty()) continue;
    std::error_code ec;
    fs::path p = fs::absolute(args[i], ec);
    if (ec || !fs::is_regular_file(p, ec)) continue;
    // Opening is the one test of readability that holds for every way of being unreadable.
    if (!std::ifstream(p, std::ios::binary).is_open()) continue;
    out.push_back(p.lexically_normal());
  }
  return out;
}
