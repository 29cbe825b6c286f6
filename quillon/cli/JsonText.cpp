// JSON text is UTF-8: valid sequences are copied as they are, and a byte that begins none (a file
// name in another encoding) becomes \ufffd, so every line stays readable by a JSON parser.
#include "quillon/cli/JsonText.h"

#include <cstdio>

#include "platform/utf.h"

std::string JsonString(std::string_view utf8) {
  std::string out = "\"";
  for (std::size_t i = 0; i < utf8.size();) {
    const auto u = static_cast<unsigned char>(utf8[i]);
    if (u == '"' || u == '\\') {
      out += '\\';
      out += static_cast<char>(u);
      ++i;
    } else if (u < 0x20 || u == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", u);
      out += buf;
      ++i;
    } else if (u < 0x80) {
      out += static_cast<char>(u);
      ++i;
    } else if (char32_t c = 0; const std::size_t n = platform::DecodeUtf8(utf8, i, &c)) {
      out.append(utf8.substr(i, n));
      i += n;
    } else {
      out += "\\ufffd";
      ++i;
    }
  }
  return out + "\"";
}
