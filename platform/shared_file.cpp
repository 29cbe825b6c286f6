// flock() locks belong to the open file description, so two opens of one file inside a single
// process conflict just as two processes do: the behaviour the retrying callers rely on.
#include "platform/shared_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/utf.h"

namespace platform {

OpenStatus File::Open(const std::u16string& path, FileAccess access, ShareMode share,
                      Disposition disposition) {
  Close();
  if (path.empty()) return OpenStatus::Failed;
  int flags = O_CLOEXEC | (access == FileAccess::Read ? O_RDONLY : O_RDWR);
  if (disposition != Disposition::OpenExisting) flags |= O_CREAT;
  const std::string native = ToUtf8(path);
  int fd = -1;
  do {
    fd = ::open(native.c_str(), flags, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return OpenStatus::Failed;

  struct stat st {};
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return OpenStatus::Failed;
  }
  const int op = (share == ShareMode::SharedRead ? LOCK_SH : LOCK_EX) | LOCK_NB;
  int rc;
  do {
    rc = ::flock(fd, op);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const bool conflict = errno == EWOULDBLOCK;
    ::close(fd);
    return conflict ? OpenStatus::Conflict : OpenStatus::Failed;
  }
  // Truncate only once the lock is ours, so a conflicting holder never sees its file emptied. A
  // file that is empty already (just created) is left alone: on ext4 a truncation marks the file
  // to have its pages flushed to disk as it is closed, a write-back started for every output file.
  if (disposition == Disposition::CreateAlways) {
    if (fstat(fd, &st) != 0 || (st.st_size != 0 && ::ftruncate(fd, 0) != 0)) {
      ::close(fd);
      return OpenStatus::Failed;
    }
  }
  m_fd = fd;
  return OpenStatus::Ok;
}

void File::Close() {
  if (m_fd >= 0) {
    ::close(m_fd);  // releases the flock
    m_fd = -1;
  }
}

std::int64_t File::Size() const {
  struct stat st {};
  if (m_fd < 0 || fstat(m_fd, &st) != 0) return -1;
  return st.st_size;
}

// Short reads are continued until the end of the file or an error. For a 100-byte file, offset 90
// and size 20, the first pread gives 10, the next gives 0, and 10 is returned.
std::size_t File::ReadAt(std::uint64_t offset, void* buffer, std::size_t size) const {
  if (m_fd < 0) return 0;
  std::size_t done = 0;
  auto* p = static_cast<char*>(buffer);
  while (done < size) {
    const ssize_t n = ::pread(m_fd, p + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

// Partial writes are continued from where they stopped; on false, some leading bytes may already
// be in the file.
bool File::WriteAt(std::uint64_t offset, const void* data, std::size_t size) {
  if (m_fd < 0) return false;
  std::size_t done = 0;
  const auto* p = static_cast<const char*>(data);
  while (done < size) {
    const ssize_t n = ::pwrite(m_fd, p + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool File::Append(const void* data, std::size_t size) {
  const std::int64_t end = Size();
  // Size() is -1 for a closed file, and testing it first keeps that from becoming a huge unsigned
  // offset.
  return end >= 0 && WriteAt(static_cast<std::uint64_t>(end), data, size);
}

bool File::Flush() { return m_fd >= 0 && ::fsync(m_fd) == 0; }

bool DeleteFileAt(const std::u16string& path) {
  const std::string native = ToUtf8(path);
  // A file that is already absent counts as deleted, so repeating the call still returns true.
  return ::unlink(native.c_str()) == 0 || errno == ENOENT;
}

}  // namespace platform
