// The folder of the shipped libraries on Windows: the one libplatform.dll was loaded from, which
// the loader found beside the program. A library opened from there by its full path is loaded
// with that folder searched first for the DLLs it imports, so a second copy of the program
// elsewhere never mixes in this one's libraries.
#include <windows.h>

#include <string>

#include "platform/library_path.h"
#include "platform/utf.h"
#include "platform/win_module.h"
#include "platform/win_text.h"

namespace platform {

std::string ShippedLibraryPath(const char* fileName) {
  HMODULE self = nullptr;
  if (!GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCWSTR>(&ShippedLibraryPath), &self)) {
    return fileName;
  }
  const std::u16string path = ModuleFilePath(self);
  const std::size_t slash = path.rfind(u'/');
  if (slash == std::u16string::npos) return fileName;
  // Joined in UTF-16: libplatform.dll exports every function its objects hold (no export list),
  // and an out-of-line std::string member made here would clash with libstdc++'s own copy in
  // each program that links both.
  return ToUtf8(path.substr(0, slash + 1) + ToUtf16(fileName));
}

void* OpenShippedLibrary(const char* fileName) {
  const std::wstring path = Wide(ToUtf16(ShippedLibraryPath(fileName)));
  // No "cannot load" box: a missing or broken module is the caller's to report.
  const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  SetErrorMode(previous);
  return module;
}

void* LibrarySymbol(void* library, const char* symbol) {
  if (library == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), symbol));
}

void CloseLibrary(void* library) {
  if (library != nullptr) FreeLibrary(static_cast<HMODULE>(library));
}

}  // namespace platform
