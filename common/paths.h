// Folder paths: the program's own folder, creating a folder path, and the checks the output
// folder passes before use. Paths are absolute POSIX paths in UTF-16: '/' separates components and
// the root "/" plays the part of a drive root. Results keep the system's codes: 0 usable, 2 not.
#pragma once

#include <string>
#include <string_view>

constexpr int kPathOk = 0;
constexpr int kPathInvalid = 2;
constexpr int kMaxPath = 260;  // code units of a path buffer, terminator included

// The program's per-user data folder, <application data>/Wrenfield/Quillon, without a trailing
// '/'; empty when no application data folder is known. Not created here. The settings file, the
// instance markers (without a runtime folder) and the Update folder live in it.
std::u16string ProgramDataFolder();

// Writes the folder of the running executable, ending with '/', zero-terminated, into `dest`
// (kMaxPath code units) when it is shorter than kMaxPath characters. Returns its length in
// characters (also when too long to write), 0 on failure.
int GetProgramFolder(char16_t* dest);

// Creates every missing folder of the absolute path. 0 on success; 2 when the path is missing,
// not absolute, longer than 259 characters, has an invalid component, or a folder cannot be
// created. Folders created before the failing component stay.
int CreateFolderPath(const char16_t* path);

// One path component: not empty, not "." or "..", no trailing '.', no leading or trailing space
// or tab, none of " * / : < > ? \ |. A leading '.' (a hidden folder) is accepted.
bool IsValidFolderName(std::u16string_view component);

// True when the path starts at the root.
bool IsDriveRootPath(const char16_t* path);

// What a path names at the moment: nothing, a folder, or something else (a file, a device…).
// Symbolic links are followed; a null path is Missing.
enum class PathKind { Missing, Folder, Other };
PathKind GetPathKind(const char16_t* path);

// 0 when every component of the absolute path is a valid folder name (creating each folder when
// `create` is set and checking it exists), 2 otherwise. The root alone is usable.
int CheckFolderPath(const char16_t* path, bool create);
