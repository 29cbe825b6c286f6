// Windows: LoadLibraryExW on the UTF-16 path. The component's own DLLs (platform) are looked for
// beside it first. The file is checked to be a 64-bit PE image first, so a damaged or foreign
// file is refused without the loader's error box.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "kestrel/NativeModule.h"
#include "platform/utf.h"
#include "platform/win_text.h"

namespace kestrel {

bool LooksLoadable(const std::string& path) {
  std::ifstream in(std::filesystem::path(platform::ToUtf16(path)), std::ios::binary);
  if (!in) return false;
  IMAGE_DOS_HEADER dos{};
  if (!in.read(reinterpret_cast<char*>(&dos), sizeof dos) || dos.e_magic != IMAGE_DOS_SIGNATURE ||
      dos.e_lfanew <= 0) {
    return false;
  }
  IMAGE_NT_HEADERS64 nt{};
  in.seekg(dos.e_lfanew);
  if (!in.read(reinterpret_cast<char*>(&nt), sizeof nt)) return false;
  return nt.Signature == IMAGE_NT_SIGNATURE && nt.FileHeader.Machine == IMAGE_FILE_MACHINE_AMD64 &&
         (nt.FileHeader.Characteristics & IMAGE_FILE_DLL) != 0;
}

void* OpenModule(const std::string& path) {
  const std::wstring wide = platform::Wide(platform::ToUtf16(path));
  DWORD old = 0;
  SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &old);
  HMODULE module = LoadLibraryExW(wide.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  SetThreadErrorMode(old, nullptr);
  return module;
}

void* FindSymbol(void* module, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void CloseModule(void* module) { FreeLibrary(static_cast<HMODULE>(module)); }

}  // namespace kestrel
