// UTF-16 <-> UTF-8 conversion done by hand: std::wstring_convert is deprecated and locale-bound.
#include "platform/utf.h"

namespace platform {

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = NextCodePoint(text, &i);
    AppendUtf8(out, IsSurrogate(c) ? 0xFFFD : c);  // an unpaired surrogate names no character
  }
  return out;
}

std::u16string ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t c = 0;
    const std::size_t len = DecodeUtf8(text, i, &c);
    if (len == 0) {
      out += u'\uFFFD';
      i += 1;
      continue;
    }
    AppendUtf16(out, c);
    i += len;
  }
  return out;
}

std::size_t BoundedLength(const char16_t* text, std::size_t capacity) {
  if (text == nullptr) return 0;
  std::size_t n = 0;
  while (n < capacity && text[n] != 0) ++n;
  return n;
}

}  // namespace platform
