// A small streaming XML writer for the package's parts. It appends to a caller's string, closes
// elements in order (empty ones as "<x/>"), escapes text and attribute values, and drops every
// character XML 1.0 does not allow (W3C XML 1.0 §2.2 Char), so no text taken from a PDF can make a
// part ill-formed. Element and attribute names are the caller's constants and are not checked.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/utf.h"

namespace scriba {

class XmlWriter {
 public:
  // Appends to `out`, which must outlive the writer.
  explicit XmlWriter(std::string& out) : m_out(out) {}

  void declaration();  // <?xml version="1.0" encoding="UTF-8" standalone="yes"?>
  XmlWriter& open(std::string_view name);
  XmlWriter& attribute(std::string_view name, std::string_view utf8Value);
  XmlWriter& attribute(std::string_view name, std::int64_t value);
  // Closes the innermost open element.
  void close();
  // Opens and closes an element with no content: attributes may follow until the next call.
  XmlWriter& empty(std::string_view name);
  // Well-formed markup made by another writer, appended as it is (nothing when empty).
  void markup(std::string_view xml);
  // Character data from UTF-16 (paired surrogates joined, everything XML forbids dropped).
  void text(std::u16string_view text);
  // Character data from narrow text: valid UTF-8 is kept, other bytes are read as Latin-1.
  void textUtf8(std::string_view text);
  std::size_t depth() const { return m_open.size(); }

 private:
  void finishStartTag();
  void appendEscaped(char32_t c, bool inAttribute);

  std::string& m_out;
  std::vector<std::string_view> m_open;  // names are the caller's string constants
  bool m_startTagOpen = false;
  bool m_emptyPending = false;
};

// Bytes as upper-case hexadecimal digits, two per byte (the form of ST_HexColor and ST_Panose).
inline std::string HexBytes(const std::uint8_t* p, std::size_t n) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    hex += kHex[p[i] >> 4];
    hex += kHex[p[i] & 15];
  }
  return hex;
}

// True for the code points XML 1.0 allows in a document.
constexpr bool IsXmlChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Decodes narrow text: valid UTF-8 sequences give their code point, any other byte its Latin-1
// value. Calls `sink(char32_t)` for each.
template <typename Sink>
void DecodeNarrow(std::string_view s, Sink&& sink) {
  std::size_t i = 0;
  while (i < s.size()) {
    char32_t c = 0;
    const std::size_t len = platform::DecodeUtf8(s, i, &c);
    if (len != 0) {
      sink(c);
      i += len;
    } else {
      sink(static_cast<char32_t>(static_cast<unsigned char>(s[i])));
      i += 1;
    }
  }
}

}  // namespace scriba
