// An append-only temporary file with no name: paragraph XML and picture bytes go here while a
// document is built, and are read back range by range when the package is written. The file is
// made with O_TMPFILE in the output folder when the file system allows it (same disk as the
// result, nothing left behind after a crash), else in $TMPDIR or /tmp.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace scriba {

class Spool {
 public:
  Spool() = default;
  ~Spool();
  Spool(const Spool&) = delete;
  Spool& operator=(const Spool&) = delete;

  // Makes the file, preferring `folder`. False when no temporary file can be made anywhere.
  bool create(const std::string& folder);
  // Appends bytes and returns their offset. A failed write sets failed(); later appends are
  // dropped.
  std::uint64_t append(std::string_view bytes);
  // Writes out what is buffered; false when any write has failed.
  bool flush();
  bool failed() const { return m_failed; }
  std::uint64_t size() const { return m_size; }
  int fd() const { return m_fd; }

 private:
  bool writeAll(const char* p, std::size_t n);

  int m_fd = -1;
  std::uint64_t m_size = 0;  // bytes appended, buffered ones included
  std::string m_buffer;
  bool m_failed = false;
};

}  // namespace scriba
