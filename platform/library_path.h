// Where the program's own shared libraries and modules are: the folder libplatform.so was loaded
// from, which every program of ours links and finds through its $ORIGIN run path (build/bin, or
// the installed program folder). Libraries opened on first need (dlopen) are looked for there, so
// that they are the ones shipped beside the program, in the build folder as in an installed copy.
#pragma once

#include <string>

namespace platform {

// The path of `fileName` in that folder; `fileName` alone (the dynamic linker's search) when the
// folder cannot be told.
std::string ShippedLibraryPath(const char* fileName);

}  // namespace platform
