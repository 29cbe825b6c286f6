// What common/paths needs of the file system: where an absolute path's root ends, and the two
// folder calls; and the replacing rename of the output files. Linux paths start at "/"; Windows
// paths at a drive ("C:/" or "C:\").
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

#ifdef _WIN32
inline constexpr std::u16string_view kPathSeparators = u"/\\";
#else
inline constexpr std::u16string_view kPathSeparators = u"/";
#endif

// The program's separator: on Windows a '\\' becomes '/'; on Linux it is a letter of a name.
inline std::string WithSlashes(std::string path) {
#ifdef _WIN32
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
#endif
  return path;
}

// The current folder (UTF-8, '/' separators); empty on failure.
std::string CurrentFolder();

// Code units of the root `path` starts with (1 for "/", 3 for "C:/"); 0 when it is not absolute.
std::size_t RootLength(std::u16string_view path);

enum class NodeKind { Missing, Folder, Other };
// What `path` names now; symbolic links are followed.
NodeKind KindOf(const std::u16string& path);

// Creates the one folder `path`; true when it is a folder afterwards (made now or before).
bool MakeFolder(const std::u16string& path);

// Moves `from` to `to`, replacing a file there, as POSIX rename does; false on failure.
bool MoveReplacing(const std::u16string& from, const std::u16string& to);

}  // namespace platform
