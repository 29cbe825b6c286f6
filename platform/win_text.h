// UTF-16 text for the Win32 wide-character calls. wchar_t is 16 bits on Windows, so a char16_t
// string and a wchar_t string hold the same code units: the conversions only copy.
#pragma once

#ifdef _WIN32

#include <string>
#include <string_view>

namespace platform {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wchar_t is one UTF-16 code unit");

inline std::wstring Wide(std::u16string_view text) {
  return std::wstring(reinterpret_cast<const wchar_t*>(text.data()), text.size());
}

inline std::u16string FromWide(std::wstring_view text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.data()), text.size());
}

// The program's paths use '/' as on Linux; Windows takes either separator.
inline std::u16string ForwardSlashes(std::u16string path) {
  for (char16_t& c : path) {
    if (c == u'\\') c = u'/';
  }
  return path;
}

}  // namespace platform

#endif
