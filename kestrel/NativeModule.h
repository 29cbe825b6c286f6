// The system's shared-library calls under Kestrel: dlopen on Linux, LoadLibraryW on Windows.
// Paths are UTF-8.
#pragma once

#include <string>

namespace kestrel {

// Whether the file is a shared library of this process's kind that can be mapped safely.
bool LooksLoadable(const std::string& path);
// The loaded file, or null.
void* OpenModule(const std::string& path);
void* FindSymbol(void* module, const char* name);
void CloseModule(void* module);

}  // namespace kestrel
