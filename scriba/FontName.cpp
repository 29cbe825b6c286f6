// PDF font names are PostScript names: a family, then optionally a style after ',' (TrueType
// fonts in Windows-made PDFs) or '-' (Type 1 and CFF fonts), often with the vendor tails "MT" and
// "PS". Only a tail made wholly of known style words is taken as style, so hyphenated family names
// ("MS-Mincho", "Source-Han") stay whole.
#include "scriba/FontName.h"

#include <array>
#include <cctype>
#include <utility>

namespace scriba {
namespace {

struct StyleWord {
  std::string_view word;
  bool bold;
  bool italic;
};

// Longest words first, so "BoldItalic" is not read as "Bold" + an unknown "Italic" prefix issue.
constexpr std::array<StyleWord, 22> kStyleWords{{
    {"semibold", true, false}, {"demibold", true, false}, {"extrabold", true, false},
    {"ultrabold", true, false}, {"oblique", false, true}, {"italic", false, true},
    {"regular", false, false}, {"medium", false, false}, {"normal", false, false},
    {"heavy", true, false}, {"black", true, false}, {"roman", false, false},
    {"light", false, false}, {"book", false, false}, {"bold", true, false},
    {"demi", true, false}, {"psmt", false, false}, {"ital", false, true},
    {"it", false, true}, {"mt", false, false}, {"ps", false, false}, {"bd", true, false},
}};

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  }
  return true;
}

// Reads `tail` as a sequence of style words; false when something else is in it.
bool ParseStyle(std::string_view tail, bool& bold, bool& italic) {
  if (tail.empty()) return false;
  bool b = false;
  bool i = false;
  while (!tail.empty()) {
    if (tail.front() == ',' || tail.front() == '-' || tail.front() == ' ') {
      tail.remove_prefix(1);
      continue;
    }
    bool matched = false;
    for (const auto& w : kStyleWords) {
      if (StartsWithNoCase(tail, w.word)) {
        b = b || w.bold;
        i = i || w.italic;
        tail.remove_prefix(w.word.size());
        matched = true;
        break;
      }
    }
    if (!matched) return false;
  }
  bold = b;
  italic = i;
  return true;
}

// PostScript family names of the common Windows and base-14 fonts, and the names Word uses.
constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kFamilies{{
    {"TimesNewRoman", "Times New Roman"},
    {"Times", "Times New Roman"},
    {"CourierNew", "Courier New"},
    {"Courier", "Courier New"},
    {"Helvetica", "Arial"},
    {"ArialNarrow", "Arial Narrow"},
    {"ArialUnicodeMS", "Arial Unicode MS"},
    {"BookAntiqua", "Book Antiqua"},
    {"ComicSansMS", "Comic Sans MS"},
    {"TrebuchetMS", "Trebuchet MS"},
}};

std::string_view StripVendorTail(std::string_view family) {
  for (std::string_view tail : {"PSMT", "MT", "PS"}) {
    if (family.size() > tail.size() + 2 && family.ends_with(tail)) {
      return family.substr(0, family.size() - tail.size());
    }
  }
  return family;
}

}  // namespace

ResolvedFont ResolveFontName(std::string_view name) {
  ResolvedFont out;
  // Subset tag: six capital letters and '+' (ISO 32000-1 §9.6.4).
  if (name.size() > 7 && name[6] == '+') {
    bool tag = true;
    for (int k = 0; k < 6; ++k) tag = tag && name[k] >= 'A' && name[k] <= 'Z';
    if (tag) name.remove_prefix(7);
  }
  std::string_view family = name;
  const auto comma = name.find(',');
  if (comma != std::string_view::npos) {
    family = name.substr(0, comma);
    ParseStyle(name.substr(comma + 1), out.bold, out.italic);
  } else {
    const auto dash = name.rfind('-');
    if (dash != std::string_view::npos && dash > 0 &&
        ParseStyle(name.substr(dash + 1), out.bold, out.italic)) {
      family = name.substr(0, dash);
    }
  }
  family = StripVendorTail(family);
  for (const auto& [ps, word] : kFamilies) {
    if (family == ps) {
      family = word;
      break;
    }
  }
  out.family.assign(family);
  return out;
}

}  // namespace scriba
