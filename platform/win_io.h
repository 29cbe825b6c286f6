// Positional reads and writes on Win32 handles: an OVERLAPPED structure names the offset of a
// ReadFile or WriteFile on a synchronous handle (the file position is left alone), and one call
// moves at most kMaxIoChunk bytes, since its count is 32 bits. Include after windows.h.
#pragma once

#ifdef _WIN32

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace platform {

inline constexpr DWORD kMaxIoChunk = DWORD{1} << 30;

inline OVERLAPPED OverlappedAt(std::uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

// The count of one call for `rest` bytes still to move.
inline DWORD IoChunk(std::size_t rest) {
  return static_cast<DWORD>(std::min<std::size_t>(rest, kMaxIoChunk));
}

}  // namespace platform

#endif
