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

namespace {

// `wide` in the ANSI code page; false when a character has no place in it.
bool ToAnsi(const std::wstring& wide, std::string* out) {
  if (wide.empty()) return true;
  BOOL lossy = FALSE;
  const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(),
                                    static_cast<int>(wide.size()), nullptr, 0, nullptr, &lossy);
  if (n <= 0 || lossy) return false;
  out->assign(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                      out->data(), n, nullptr, &lossy);
  return !lossy;
}

}  // namespace

std::string PathForCLibrary(const std::string& path) {
  const std::wstring wide = Wide(ToUtf16(path));
  std::string ansi;
  if (ToAnsi(wide, &ansi)) return ansi;
  // The short form names only what exists; a volume without short names has none.
  const DWORD n = GetShortPathNameW(wide.c_str(), nullptr, 0);
  if (n == 0) return path;
  std::wstring shortPath(n, L'\0');
  const DWORD written = GetShortPathNameW(wide.c_str(), shortPath.data(), n);
  if (written == 0 || written >= n) return path;
  shortPath.resize(written);
  return ToAnsi(shortPath, &ansi) ? ansi : path;
}

}  // namespace platform
