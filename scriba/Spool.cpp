// Appends are gathered in a 256 KB buffer so that a document of many small paragraphs costs few
// system calls; a piece larger than the buffer is written straight through. A failed write marks
// the spool failed for good: later appends are dropped rather than leave a hole in the middle.
#include "scriba/Spool.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/fd.h"
#include "platform/utf.h"

namespace scriba {
namespace {

constexpr std::size_t kBufferSize = 256 * 1024;

int OpenUnnamed(const std::string& folder) {
#ifdef _WIN32
  return platform::OpenTemporaryFd(platform::ToUtf16(folder));
#else
  int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  // File systems without O_TMPFILE: a named file, unlinked at once.
  std::string pattern = folder + "/.scriba-XXXXXX";
  fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd >= 0) unlink(pattern.c_str());
  return fd;
#endif
}

}  // namespace

Spool::~Spool() {
  if (m_fd >= 0) close(m_fd);
}

bool Spool::create(const std::string& folder) {
#ifdef _WIN32
  // A delete-on-close file still shows its name: it goes to the user's temporary folder first,
  // so that nothing appears beside the document before it is saved.
  const char* tmp = std::getenv("TEMP");
  for (const std::string& dir : {std::string(tmp ? tmp : ""), folder}) {
#else
  const char* tmp = std::getenv("TMPDIR");
  for (const std::string& dir : {folder, std::string(tmp ? tmp : ""), std::string("/tmp")}) {
#endif
    if (dir.empty()) continue;
    m_fd = OpenUnnamed(dir);
    if (m_fd >= 0) break;
  }
  m_buffer.reserve(kBufferSize);
  return m_fd >= 0;
}

std::uint64_t Spool::append(std::string_view bytes) {
  const std::uint64_t offset = m_size;
  if (m_failed) return offset;
  if (m_buffer.size() + bytes.size() > kBufferSize) {
    if (!flush()) return offset;
    if (bytes.size() > kBufferSize) {
      if (writeAll(bytes.data(), bytes.size())) m_size += bytes.size();
      return offset;
    }
  }
  m_buffer.append(bytes);
  m_size += bytes.size();
  return offset;
}

bool Spool::flush() {
  if (!m_failed && !m_buffer.empty()) {
    writeAll(m_buffer.data(), m_buffer.size());
    m_buffer.clear();
  }
  return !m_failed;
}

bool Spool::writeAll(const char* p, std::size_t n) {
  while (n > 0 && !m_failed) {
    const ssize_t w = write(m_fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      m_failed = true;
      break;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return !m_failed;
}

}  // namespace scriba
