// Folder scans with std::filesystem; errors (a folder gone or unreadable mid-scan) end that
// folder's scan with what it found so far.
#include "quillon/app/DroppedPaths.h"

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool hasPdfExtension(const fs::path& p) {
  std::string ext = p.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".pdf";
}

template <class Iterator>
std::vector<fs::path> pdfsUnder(const fs::path& folder) {
  std::vector<fs::path> found;
  std::error_code ec;
  Iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != Iterator(); it.increment(ec)) {
    std::error_code typeError;
    if (it->is_regular_file(typeError) && hasPdfExtension(it->path())) found.push_back(it->path());
  }
  // Whole paths compare name by name: each folder's entries come in name order and a subfolder's
  // files stay together.
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace

std::vector<fs::path> ExpandDroppedPaths(const std::vector<fs::path>& dropped, FolderScan scan) {
  std::vector<fs::path> out;
  for (const fs::path& p : dropped) {
    std::error_code ec;
    if (!fs::is_directory(p, ec)) {
      out.push_back(p);
      continue;
    }
    const std::vector<fs::path> pdfs = scan == FolderScan::Recursive
                                           ? pdfsUnder<fs::recursive_directory_iterator>(p)
                                           : pdfsUnder<fs::directory_iterator>(p);
    out.insert(out.end(), pdfs.begin(), pdfs.end());
  }
  return out;
}
