// Share modes as Windows has them natively. A shared holder admits every other shared holder,
// whatever their access (FILE_SHARE_READ | FILE_SHARE_WRITE, as flock's shared lock does), and an
// exclusive one shares nothing, so it conflicts with any holder and any holder with it. A sharing
// violation is the conflict the retrying callers wait out. Delete is always shared, as unlinking
// a locked file is allowed on Linux.
#include <windows.h>

#include <utility>

#include "platform/shared_file.h"
#include "platform/win_io.h"
#include "platform/win_text.h"

namespace platform {
namespace {

HANDLE Native(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

}  // namespace

OpenStatus File::Open(const std::u16string& path, FileAccess access, ShareMode share,
                      Disposition disposition) {
  Close();
  if (path.empty()) return OpenStatus::Failed;
  const DWORD rights = access == FileAccess::Read ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
  const DWORD shared =
      (share == ShareMode::SharedRead ? FILE_SHARE_READ | FILE_SHARE_WRITE : 0) | FILE_SHARE_DELETE;
  // CREATE_ALWAYS would truncate before the share check: truncate only once the open succeeded.
  const DWORD how = disposition == Disposition::OpenExisting ? OPEN_EXISTING : OPEN_ALWAYS;
  const std::wstring native = Wide(path);
  HANDLE h =
      CreateFileW(native.c_str(), rights, shared, nullptr, how, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ? OpenStatus::Conflict
                                                                             : OpenStatus::Failed;
  }
  if (disposition == Disposition::CreateAlways) {
    LARGE_INTEGER zero{};
    if (!SetFilePointerEx(h, zero, nullptr, FILE_BEGIN) || !SetEndOfFile(h)) {
      CloseHandle(h);
      return OpenStatus::Failed;
    }
  }
  m_fd = reinterpret_cast<std::intptr_t>(h);
  return OpenStatus::Ok;
}

void File::Close() {
  if (m_fd >= 0) {
    CloseHandle(Native(m_fd));
    m_fd = -1;
  }
}

std::int64_t File::Size() const {
  LARGE_INTEGER size{};
  if (m_fd < 0 || !GetFileSizeEx(Native(m_fd), &size)) return -1;
  return size.QuadPart;
}

std::size_t File::ReadAt(std::uint64_t offset, void* buffer, std::size_t size) const {
  if (m_fd < 0) return 0;
  std::size_t done = 0;
  auto* p = static_cast<char*>(buffer);
  while (done < size) {
    OVERLAPPED at = OverlappedAt(offset + done);
    const DWORD chunk = IoChunk(size - done);
    DWORD n = 0;
    if (!ReadFile(Native(m_fd), p + done, chunk, &n, &at) || n == 0) break;
    done += n;
  }
  return done;
}

bool File::WriteAt(std::uint64_t offset, const void* data, std::size_t size) {
  if (m_fd < 0) return false;
  std::size_t done = 0;
  const auto* p = static_cast<const char*>(data);
  while (done < size) {
    OVERLAPPED at = OverlappedAt(offset + done);
    const DWORD chunk = IoChunk(size - done);
    DWORD n = 0;
    if (!WriteFile(Native(m_fd), p + done, chunk, &n, &at) || n == 0) return false;
    done += n;
  }
  return true;
}

bool File::Append(const void* data, std::size_t size) {
  const std::int64_t end = Size();
  return end >= 0 && WriteAt(static_cast<std::uint64_t>(end), data, size);
}

bool File::Flush() { return m_fd >= 0 && FlushFileBuffers(Native(m_fd)); }

bool DeleteFileAt(const std::u16string& path) {
  const std::wstring native = Wide(path);
  if (DeleteFileW(native.c_str())) return true;
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace platform
