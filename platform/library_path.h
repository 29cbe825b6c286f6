// The program's own shared libraries and modules that are opened on first need: they are looked
// for in the folder libplatform.so was loaded from, which every program of ours links and finds
// through its $ORIGIN run path (build/bin, or the installed program folder), so that they are the
// ones shipped beside the program, in the build folder as in an installed copy.
#pragma once

#include <string>

namespace platform {

// The path of `fileName` in that folder; `fileName` alone (the dynamic linker's search) when the
// folder cannot be told.
std::string ShippedLibraryPath(const char* fileName);

// Opens `fileName` from that folder with every symbol bound now and none shared with later
// loads; null when it is missing or cannot be loaded. The caller closes it with CloseLibrary, or
// keeps it for the rest of the process.
void* OpenShippedLibrary(const char* fileName);
// The address of `symbol` in an open library; null when it has none.
void* LibrarySymbol(void* library, const char* symbol);
void CloseLibrary(void* library);

// `path` (UTF-8) as a library written for the C runtime's fopen reads a file name: UTF-8 itself
// on Linux; on Windows the ANSI code page's form, or the short (8.3) form where a name has a
// character that code page lacks. The path as it is when neither exists.
std::string PathForCLibrary(const std::string& path);

}  // namespace platform
