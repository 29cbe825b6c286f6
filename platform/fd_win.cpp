// Descriptors over Win32 handles, for the code that keeps C runtime descriptors.
#include <windows.h>
// windows.h first.
#include <io.h>
#include <sys/stat.h>

#include <atomic>
#include <string>

#include "platform/fd.h"
#include "platform/utf.h"
#include "platform/win_io.h"
#include "platform/win_text.h"

namespace platform {

int OpenPath(const std::string& utf8Path, int flags) {
  return ::_wopen(reinterpret_cast<const wchar_t*>(ToUtf16(utf8Path).c_str()), flags | kOpenPrivate,
                  _S_IREAD | _S_IWRITE);
}

std::int64_t PositionalRead(int fd, void* buffer, std::size_t size, std::uint64_t offset) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE) return -1;
  OVERLAPPED at = OverlappedAt(offset);
  DWORD n = 0;
  if (!ReadFile(handle, buffer, IoChunk(size), &n, &at)) {
    return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
  }
  return n;
}

int OpenTemporaryFd(const std::u16string& folder) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::wstring name = Wide(folder) + L"\\.scriba-" +
                              std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(counter++) + L".tmp";
    // Delete-on-close is Windows' unnamed file: no other open can reach it, and it never stays.
    HANDLE h = CreateFileW(
        name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
        FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      return -1;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_BINARY);
    if (fd < 0) CloseHandle(h);
    return fd;
  }
  return -1;
}

}  // namespace platform
