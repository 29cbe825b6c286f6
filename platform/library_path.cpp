// dladdr names the file the dynamic linker mapped this function from, as it found it: through
// the run path, a symbolic link is not followed, so a copy of the program beside links to the
// libraries looks beside itself.
#include "platform/library_path.h"

#include <dlfcn.h>

#include <filesystem>

namespace platform {

std::string ShippedLibraryPath(const char* fileName) {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&ShippedLibraryPath), &info) == 0 ||
      info.dli_fname == nullptr) {
    return fileName;
  }
  const std::filesystem::path folder = std::filesystem::path(info.dli_fname).parent_path();
  return folder.empty() ? std::string(fileName) : (folder / fileName).string();
}

void* OpenShippedLibrary(const char* fileName) {
  return ::dlopen(ShippedLibraryPath(fileName).c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* LibrarySymbol(void* library, const char* symbol) {
  return library != nullptr ? ::dlsym(library, symbol) : nullptr;
}

void CloseLibrary(void* library) {
  if (library != nullptr) ::dlclose(library);
}

std::string PathForCLibrary(const std::string& path) { return path; }

}  // namespace platform
