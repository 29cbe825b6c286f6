// Files opened with a share mode. The share modes of the program (readers admit other readers,
// writers admit nobody) are realised as advisory flock() locks taken without blocking: a
// conflicting holder, in this process or another, makes Open report Conflict so the caller can
// wait and retry. Every other failure is Failed. The lock lives as long as the File object. On
// Windows the same modes are CreateFileW's own share flags (shared_file_win.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace platform {

enum class FileAccess { Read, ReadWrite };
enum class ShareMode { SharedRead, Exclusive };
enum class Disposition {
  OpenAlways,    // open an existing file, create an empty one when missing
  CreateAlways,  // create anew; an existing file is truncated once the lock is held
  OpenExisting,  // fail when missing
};
enum class OpenStatus { Ok, Conflict, Failed };

class File {
 public:
  File() = default;
  ~File() { Close(); }
  File(File&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
  File& operator=(File&& other) noexcept {
    if (this != &other) {
      Close();
      m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens `path` (UTF-16) and takes the lock that `share` implies. On anything but Ok, *this is
  // left closed.
  OpenStatus Open(const std::u16string& path, FileAccess access, ShareMode share,
                  Disposition disposition);
  void Close();
  bool IsOpen() const { return m_fd >= 0; }

  // Size in bytes, or -1 on failure.
  std::int64_t Size() const;
  // Reads up to `size` bytes at `offset`; returns the count read (short at end of file).
  std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t size) const;
  // Writes all `size` bytes at `offset`; false when any could not be written.
  bool WriteAt(std::uint64_t offset, const void* data, std::size_t size);
  // Appends at the current end of the file.
  bool Append(const void* data, std::size_t size);
  bool Flush();

 private:
  std::intptr_t m_fd = -1;  // a descriptor, or a HANDLE on Windows
};

// Deletes a file; false when it existed and could not be removed.
bool DeleteFileAt(const std::u16string& path);

}  // namespace platform
