#include "platform/folders.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/utf.h"

namespace platform {

std::string CurrentFolder() {
  char cwd[4096];
  return ::getcwd(cwd, sizeof cwd) == nullptr ? std::string() : std::string(cwd);
}

std::size_t RootLength(std::u16string_view path) { return !path.empty() && path[0] == u'/'; }

NodeKind KindOf(const std::u16string& path) {
  struct stat st {};
  if (::stat(ToUtf8(path).c_str(), &st) != 0) return NodeKind::Missing;
  return S_ISDIR(st.st_mode) ? NodeKind::Folder : NodeKind::Other;
}

bool MakeFolder(const std::u16string& path) {
  if (::mkdir(ToUtf8(path).c_str(), 0755) != 0 && errno != EEXIST) return false;
  return KindOf(path) == NodeKind::Folder;
}

bool MoveReplacing(const std::u16string& from, const std::u16string& to) {
  return std::rename(ToUtf8(from).c_str(), ToUtf8(to).c_str()) == 0;
}

}  // namespace platform
