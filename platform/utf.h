// UTF-16 <-> UTF-8 conversion and the code-point steps it is made of. The system keeps paths and
// interface texts as UTF-16 (char16_t); the operating system wants UTF-8 bytes. The whole-text
// conversions turn invalid sequences into U+FFFD, never an error. The steps are inline: the text
// and Word paths call them once per character, across library boundaries.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

std::string ToUtf8(std::u16string_view text);
std::u16string ToUtf16(std::string_view text);

// Length of a zero-terminated UTF-16 text, reading at most `capacity` code units.
std::size_t BoundedLength(const char16_t* text, std::size_t capacity);

constexpr bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// The code point at text[*i], moving *i past it. A surrogate pair gives its code point; a surrogate
// without its partner is returned as it is, for the caller to replace or drop.
inline char32_t NextCodePoint(std::u16string_view text, std::size_t* i) {
  char32_t c = text[(*i)++];
  if (c >= 0xD800 && c <= 0xDBFF && *i < text.size() && text[*i] >= 0xDC00 && text[*i] <= 0xDFFF) {
    c = 0x10000 + ((c - 0xD800) << 10) + (text[(*i)++] - 0xDC00);
  }
  return c;
}

// The UTF-8 sequence starting at s[i]: its length, with the code point in *c; 0 when the bytes
// there are no valid sequence (stray continuation, truncated, overlong, an encoded surrogate or a
// value past U+10FFFF). The caller decides what an invalid byte stands for.
inline std::size_t DecodeUtf8(std::string_view s, std::size_t i, char32_t* c) {
  const auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) {
    *c = b;
    return 1;
  }
  const std::size_t len = (b & 0xE0) == 0xC0   ? 2
                          : (b & 0xF0) == 0xE0 ? 3
                          : (b & 0xF8) == 0xF0 ? 4
                                               : 0;
  if (len == 0 || i + len > s.size()) return 0;
  char32_t v = len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  for (std::size_t k = 1; k < len; ++k) {
    const auto cb = static_cast<unsigned char>(s[i + k]);
    if ((cb & 0xC0) != 0x80) return 0;
    v = (v << 6) | (cb & 0x3F);
  }
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (v < kMin[len] || IsSurrogate(v) || v > 0x10FFFF) return 0;
  *c = v;
  return len;
}

// Appends `c` (below U+110000) as UTF-8.
inline void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Appends `c` as UTF-16; a surrogate or a value past U+10FFFF becomes U+FFFD.
inline void AppendUtf16(std::u16string& out, char32_t c) {
  if (c > 0x10FFFF || IsSurrogate(c)) c = 0xFFFD;
  if (c >= 0x10000) {
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  } else {
    out += static_cast<char16_t>(c);
  }
}

}  // namespace platform
