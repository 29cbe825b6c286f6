// A small private-profile reader: the whole file is decoded to UTF-16 and scanned line by line.
#include "common/IniFile.h"

#include <cstdint>
#include <fstream>
#include <vector>

#include "platform/utf.h"

namespace IniFile {
namespace {

constexpr std::size_t kMaxBytes = 1u << 20;

// Lines are split at '\n' alone, so counting '\r' as blank is what takes the rest of a CRLF ending
// off names and values.
bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r'; }

std::u16string_view trim(std::u16string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

char16_t lowerAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? c + (u'a' - u'A') : c; }

bool equalNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  }
  return true;
}

// Nothing means the file could not be opened; an empty file gives empty text instead, in which no
// section is found.
std::optional<std::u16string> readText(const std::u16string& path) {
  std::ifstream in(platform::ToUtf8(path), std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<char> bytes(kMaxBytes);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A file shorter than the buffer ends the read early. gcount() is what really arrived, and the
  // zero-filled rest must not be decoded as text.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return DecodeText(std::string_view(bytes.data(), bytes.size()));
}

}  // namespace

std::u16string DecodeText(std::string_view bytes) {
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    std::u16string text;
    // An odd last byte has no partner and is dropped. The casts through unsigned char keep bytes
    // of 0x80 and above from sign-extending into the other half: E9 00 gives U+00E9.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                           (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
    return text;
  }
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  return platform::ToUtf16(bytes);
}

std::optional<std::u16string> ReadString(const std::u16string& path, std::u16string_view section,
                                         std::u16string_view key) {
  const auto text = readText(path);
  if (!text) return std::nullopt;
  return FindValue(*text, section, key);
}

std::optional<std::u16string> FindValue(std::u16string_view all, std::u16string_view section,
                                        std::u16string_view key) {
  bool inSection = false;
  bool sectionSeen = false;
  std::size_t pos = 0;
  // `pos` is the start of the next line. After a last line without '\n' it becomes size + 1, which
  // ends the loop; after a final '\n' one more empty line is looked at and skipped.
  while (pos <= all.size()) {
    std::size_t end = all.find(u'\n', pos);
    if (end == std::u16string_view::npos) end = all.size();
    const std::u16string_view line = trim(all.substr(pos, end - pos));
    pos = end + 1;
    if (line.empty()) continue;
    if (line.front() == u'[') {
      // Only the first section of that name is searched.
      if (sectionSeen) return std::nullopt;
      std::u16string_view name = line.substr(1);
      const std::size_t close = name.find(u']');
      if (close != std::u16string_view::npos) name = name.substr(0, close);
      inSection = equalNoCase(trim(name), section);
      sectionSeen = inSection;
      continue;
    }
    if (!inSection || line.front() == u';') continue;
    const std::size_t eq = line.find(u'=');
    // Without '=' the whole line is the name, and a match counts as a key with an empty value, not
    // as a missing key.
    const std::u16string_view name = trim(line.substr(0, eq));
    if (!equalNoCase(name, key)) continue;
    if (eq == std::u16string_view::npos) return std::u16string();
    std::u16string_view value = trim(line.substr(eq + 1));
    // The size test keeps a lone quote, which is its own front and back, from being cut. Trimming
    // came first, so blanks inside the quotes survive.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    return std::u16string(value);
  }
  return std::nullopt;
}

int ReadInt(const std::u16string& path, std::u16string_view section, std::u16string_view key,
            int fallback) {
  const auto value = ReadString(path, section, key);
  if (!value) return fallback;
  // Trimmed again because quotes can shield blanks: a value written as " 42" arrives here with its
  // leading space.
  std::u16string_view v = trim(*value);
  bool negative = false;
  if (!v.empty() && (v.front() == u'-' || v.front() == u'+')) {
    negative = v.front() == u'-';
    v.remove_prefix(1);
  }
  // Unsigned arithmetic makes overflow wrap instead of being undefined: 4294967295 comes out as
  // -1. Text after the digits is ignored, so -12px gives -12.
  std::uint32_t n = 0;
  for (const char16_t c : v) {
    if (c < u'0' || c > u'9') break;
    n = n * 10u + static_cast<std::uint32_t>(c - u'0');
  }
  if (negative) n = 0u - n;
  return static_cast<int>(n);
}

}  // namespace IniFile
