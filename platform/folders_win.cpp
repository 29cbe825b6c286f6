// Drive-letter roots, and "/" or "\" for the root of the current drive (the form POSIX-minded
// callers and Wine's Unix paths give). UNC shares ("//server/share") are not output folders.
#include <windows.h>

#include "platform/folders.h"
#include "platform/utf.h"
#include "platform/win_text.h"

namespace platform {

std::string CurrentFolder() {
  const DWORD size = GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return {};
  std::wstring buf(size, L'\0');
  const DWORD n = GetCurrentDirectoryW(size, buf.data());
  if (n == 0 || n >= size) return {};
  buf.resize(n);
  return ToUtf8(ForwardSlashes(FromWide(buf)));
}

std::size_t RootLength(std::u16string_view path) {
  const bool letter = path.size() >= 3 && ((path[0] >= u'A' && path[0] <= u'Z') ||
                                           (path[0] >= u'a' && path[0] <= u'z'));
  if (letter && path[1] == u':' && (path[2] == u'/' || path[2] == u'\\')) return 3;
  const bool twoSeparators = path.size() >= 2 && (path[1] == u'/' || path[1] == u'\\');
  return !path.empty() && (path[0] == u'/' || path[0] == u'\\') && !twoSeparators ? 1 : 0;
}

NodeKind KindOf(const std::u16string& path) {
  const std::wstring native = Wide(path);
  const DWORD attributes = GetFileAttributesW(native.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return NodeKind::Missing;
  return attributes & FILE_ATTRIBUTE_DIRECTORY ? NodeKind::Folder : NodeKind::Other;
}

bool MakeFolder(const std::u16string& path) {
  const std::wstring native = Wide(path);
  if (!CreateDirectoryW(native.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    return false;
  }
  return KindOf(path) == NodeKind::Folder;
}

// The C runtime's rename refuses an existing target.
bool MoveReplacing(const std::u16string& from, const std::u16string& to) {
  const std::wstring source = Wide(from);
  const std::wstring target = Wide(to);
  return MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

}  // namespace platform
