// Turns a PDF font name ("Arial,BoldItalic", "TimesNewRomanPS-BoldMT", "ABCDEF+SimSun") into the
// family name Word looks up and the bold and italic flags the name declares.
#pragma once

#include <string>
#include <string_view>

namespace scriba {

struct ResolvedFont {
  std::string family;  // empty when the name gives none
  bool bold = false;
  bool italic = false;
};

ResolvedFont ResolveFontName(std::string_view pdfName);

}  // namespace scriba
