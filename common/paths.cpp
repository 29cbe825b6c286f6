// Folder path checks and creation. Both walks stop at the first bad component; a trailing
// separator ends a walk, two separators in a row make an empty (invalid) component.
#include "common/paths.h"

#include <string>

#include "platform/folders.h"
#include "platform/known_folders.h"
#include "platform/utf.h"

namespace {

constexpr char16_t kSep = u'/';

bool isDirectory(const std::u16string& path) {
  return GetPathKind(path.c_str()) == PathKind::Folder;
}

bool makeFolder(const std::u16string& path) { return platform::MakeFolder(path); }

// Copies a zero-terminated path of at most `limit` characters; false when it is longer. A longer
// path is refused rather than cut, so no folder of a truncated name is ever made.
bool boundedCopy(const char16_t* path, std::size_t limit, std::u16string& out) {
  const std::size_t n = platform::BoundedLength(path, limit + 1);
  if (n > limit) return false;
  out.assign(path, n);
  return true;
}

// Walks the components after the root, checking each and, when `create` is set, creating the
// folder that ends with it.
int walkComponents(const std::u16string& path, bool create) {
  std::size_t start = platform::RootLength(path);
  while (start < path.size()) {
    std::size_t end = path.find_first_of(platform::kPathSeparators, start);
    if (end == std::u16string::npos) end = path.size();
    if (!IsValidFolderName(std::u16string_view(path).substr(start, end - start))) {
      return kPathInvalid;
    }
    if (create && !makeFolder(path.substr(0, end))) return kPathInvalid;
    start = end + 1;
  }
  return kPathOk;
}

}  // namespace

std::u16string ProgramDataFolder() {
  const std::u16string data = platform::AppDataFolder();
  return data.empty() ? data : data + u"/Wrenfield/Quillon";
}

int GetProgramFolder(char16_t* dest) {
  const std::u16string full = platform::ExecutablePath();
  const std::size_t slash = full.rfind(kSep);
  if (full.empty() || slash == std::u16string::npos || slash + 1 == full.size()) return 0;
  // The folder ends at the separator before the executable's own name. (Searching for the first
  // occurrence of the name would stop early in a folder such as /opt/quillon/quillon.)
  const std::u16string folder = full.substr(0, slash + 1);
  const int length = static_cast<int>(folder.size());
  if (dest != nullptr && length < kMaxPath) {
    folder.copy(dest, folder.size());
    dest[folder.size()] = 0;
  }
  return length;
}

int CreateFolderPath(const char16_t* path) {
  std::u16string copy;
  if (path == nullptr || !boundedCopy(path, kMaxPath - 1, copy)) return kPathInvalid;
  if (!IsDriveRootPath(copy.c_str()) || !isDirectory(copy.substr(0, platform::RootLength(copy)))) {
    return kPathInvalid;
  }
  return walkComponents(copy, true);
}

bool IsValidFolderName(std::u16string_view component) {
  if (component.empty() || component == u"." || component == u"..") return false;
  // A leading full stop is an ordinary hidden folder here (~/.local/share holds the settings);
  // a trailing one, and a leading or trailing space or tab, stay refused so that output folders
  // keep names a shared Windows drive accepts.
  auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
  if (blank(component.front()) || blank(component.back()) || component.back() == u'.') return false;
  return component.find_first_of(u"\"*/:<>?\\|") == std::u16string_view::npos;
}

bool IsDriveRootPath(const char16_t* path) {
  return path != nullptr && platform::RootLength(std::u16string_view(path)) > 0;
}

int CheckFolderPath(const char16_t* path, bool create) {
  std::u16string copy;
  if (path == nullptr || !IsDriveRootPath(path) || !boundedCopy(path, kMaxPath, copy)) {
    return kPathInvalid;
  }
  return walkComponents(copy, create);
}

PathKind GetPathKind(const char16_t* path) {
  if (path == nullptr) return PathKind::Missing;
  switch (platform::KindOf(path)) {
    case platform::NodeKind::Missing: return PathKind::Missing;
    case platform::NodeKind::Folder: return PathKind::Folder;
    case platform::NodeKind::Other: return PathKind::Other;
  }
  return PathKind::Missing;
}
