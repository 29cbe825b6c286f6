// Flags every descriptor the program opens takes: not inherited by child processes, and on
// Windows binary (the C runtime would otherwise turn "\n" into "\r\n").
#pragma once

#include <fcntl.h>

#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace platform {

#ifdef _WIN32
inline constexpr int kOpenPrivate = _O_NOINHERIT | _O_BINARY;
#else
inline constexpr int kOpenPrivate = O_CLOEXEC;
#endif

// open(2) on a file named by its UTF-8 path, kOpenPrivate added; a file it creates may be read
// and written by its owner (and read by others on POSIX systems). On Windows the name goes
// through its UTF-16 form, so a name outside the ANSI code page opens too. -1 on failure, errno
// set.
#ifdef _WIN32
int OpenPath(const std::string& utf8Path, int flags);
#else
inline int OpenPath(const std::string& utf8Path, int flags) {
  return ::open(utf8Path.c_str(), flags | kOpenPrivate, 0644);
}
#endif

}  // namespace platform

#ifdef _WIN32

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// pread for a C runtime descriptor: reads at `offset` without moving the file position. Returns
// the count read, 0 at the end, -1 on failure.
std::int64_t PositionalRead(int fd, void* buffer, std::size_t size, std::uint64_t offset);

// A descriptor on a new file in `folder` that is gone once closed (or once the process ends),
// read and written as a spool; -1 on failure.
int OpenTemporaryFd(const std::u16string& folder);

}  // namespace platform

#endif
