// Fuzz target of the XML writer: arbitrary UTF-16 text (lone surrogates, controls, U+FFFE…) as
// character data and as an attribute value, and the same bytes as narrow text. Whatever goes in,
// what comes out must be well-formed: valid UTF-8 of characters XML 1.0 allows, markup only where
// the writer put it, and every '&' the start of a reference.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/utf.h"
#include "scriba/XmlWriter.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// The content between the writer's own markup: no '<', no '>' (kept out by the writer so that
// "]]>" never appears), no '"' inside attribute values, '&' only starting a reference.
void checkEscaped(std::string_view s, bool attribute) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    check(s[i] != '<' && s[i] != '>');
    if (attribute) check(s[i] != '"');
    if (s[i] != '&') continue;
    const std::size_t end = s.find(';', i);
    check(end != std::string_view::npos && end - i <= 10);
    const std::string_view ref = s.substr(i + 1, end - i - 1);
    check(ref == "amp" || ref == "lt" || ref == "gt" || ref == "quot" || ref == "apos" ||
          (ref.size() > 1 && ref[0] == '#'));
  }
}

// Strict UTF-8 (shortest forms only) of characters XML 1.0 allows.
void checkCharacters(std::string_view s) {
  static constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t len = b < 0x80             ? 1
                            : (b & 0xE0) == 0xC0 ? 2
                            : (b & 0xF0) == 0xE0 ? 3
                            : (b & 0xF8) == 0xF0 ? 4
                                                 : 0;
    check(len != 0 && i + len <= s.size());
    char32_t c = len == 1 ? b : b & (0x7Fu >> len);
    for (std::size_t k = 1; k < len; ++k) {
      const auto cb = static_cast<unsigned char>(s[i + k]);
      check((cb & 0xC0) == 0x80);
      c = (c << 6) | (cb & 0x3F);
    }
    check(c >= kShortest[len] && scriba::IsXmlChar(c));
    i += len;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string text(size / 2, u'\0');
  for (std::size_t i = 0; i < size / 2; ++i) {
    text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  }
  const std::string_view narrow(reinterpret_cast<const char*>(data), size);

  std::string out;
  scriba::XmlWriter w(out);
  w.open("w:r").attribute("v", platform::ToUtf8(text));
  const std::size_t valueEnd = out.size();
  w.open("w:t");
  const std::size_t textStart = out.size() + 1;  // the start tag's '>' is written lazily
  w.text(text);
  w.textUtf8(narrow);
  w.close();
  w.close();
  check(w.depth() == 0);

  constexpr std::string_view kValueStart = "<w:r v=\"";
  check(out.rfind(kValueStart, 0) == 0 && out[valueEnd - 1] == '"');
  checkEscaped(std::string_view(out).substr(kValueStart.size(), valueEnd - 1 - kValueStart.size()),
               true);
  constexpr std::string_view kTail = "</w:t></w:r>";
  check(out.size() >= textStart + kTail.size());
  check(out.compare(out.size() - kTail.size(), kTail.size(), kTail) == 0);
  checkEscaped(std::string_view(out).substr(textStart, out.size() - kTail.size() - textStart),
               false);
  checkCharacters(out);
  return 0;
}
