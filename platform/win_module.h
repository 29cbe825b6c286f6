// The file a module of this process was loaded from (the program itself for a null handle), with
// '/' separators like every other path of the program. Include after windows.h.
#pragma once

#ifdef _WIN32

#include <string>

#include "platform/win_text.h"

namespace platform {

// Empty when the system cannot tell. Paths longer than MAX_PATH come back whole: the buffer
// grows until the name fits.
inline std::u16string ModuleFilePath(HMODULE module) {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(module, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    if (n < buf.size()) {
      buf.resize(n);
      return ForwardSlashes(FromWide(buf));
    }
    buf.resize(buf.size() * 2);
  }
}

}  // namespace platform

#endif
