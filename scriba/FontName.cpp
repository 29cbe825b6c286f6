// PDF font names are PostScript names: a family, then optionally a style after ',' (TrueType
// fonts in Windows-made PDFs) or '-' (Type 1 and CFF fonts), often with the vendor tails "MT" and
// "PS". Only a tail made wholly of known style words is taken as style, so hyphenated family names
// ("MS-Mincho", "Source-Han") stay whole. The free clones of the standard fonts (URW's Nimbus,
// Liberation, TeX Gyre) and TeX's own faces name their style in a family code ("CMBX10" is the
// bold roman): they map to the standard face with that style.
#include "scriba/FontName.h"

#include <array>
#include <cctype>
#include <utility>

#include "scriba/scriba.h"

namespace scriba {
namespace {

// One entry of the style vocabulary, with the weight and slant it adds. A word with both flags
// false, such as "regular" or "mt", still matters: it lets ParseStyle consume it, so that a tail
// like "BoldMT" counts as pure style.
struct StyleWord {
  std::string_view word;
  bool bold;
  bool italic;
};

// Longer words before their prefixes: the first word that matches is taken.
constexpr std::array<StyleWord, 29> kStyleWords{{
    {"semibold", true, false},
    {"demibold", true, false},
    {"extrabold", true, false},
    {"ultrabold", true, false},
    {"oblique", false, true},
    {"italic", false, true},
    {"regular", false, false},
    {"medium", false, false},
    {"normal", false, false},
    {"slanted", false, true},
    {"heavy", true, false},
    {"black", true, false},
    {"roman", false, false},
    {"light", false, false},
    {"book", false, false},
    {"bold", true, false},
    {"demi", true, false},
    {"psmt", false, false},
    // URW's four-letter codes: "Regu", "Medi" (the bold weight of the Nimbus clones), "Ital".
    {"regu", false, false},
    {"medi", true, false},
    {"ital", false, true},
    {"obli", false, true},
    {"slant", false, true},
    {"it", false, true},
    {"mt", false, false},
    {"ps", false, false},
    {"bd", true, false},
    {"bi", true, true},
    {"rg", false, false},
}};

// Letters are compared one by one through tolower, so "BOLD" and "Bold" both match the lower-case
// words of kStyleWords. An empty prefix matches everything.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char holding a byte above 127 can give.
    if (std::tolower(static_cast<unsigned char>(s[i])) !=
        std::tolower(static_cast<unsigned char>(prefix[i]))) {
      return false;
    }
  }
  return true;
}

// Reads `tail` as a sequence of style words; false when something else is in it.
bool ParseStyle(std::string_view tail, bool& bold, bool& italic) {
  // An empty tail is not a style, so in ResolveFont a dash at the very end of a name does not end
  // the family.
  if (tail.empty()) return false;
  // The flags are gathered in locals and handed out only on success: a tail that starts with a
  // style word but fails later leaves the caller's bold and italic as they were.
  bool b = false;
  bool i = false;
  while (!tail.empty()) {
    // Separators may stand anywhere between words: "Regu-Slant" is read as "regu", "-", "slant"
    // and gives italic. Each pass either shortens the tail or returns false, so the loop ends.
    if (tail.front() == ',' || tail.front() == '-' || tail.front() == ' ') {
      tail.remove_prefix(1);
      continue;
    }
    bool matched = false;
    // The table order decides here. "Medium" meets "medium" before "medi" and stays regular, while
    // "Medi" alone is bold. "ReguItal" takes "regu", then "ital"; were "it" tried before "ital",
    // the leftover "al" would match nothing and the whole tail would be refused.
    for (const auto& w : kStyleWords) {
      if (StartsWithNoCase(tail, w.word)) {
        b = b || w.bold;
        i = i || w.italic;
        tail.remove_prefix(w.word.size());
        matched = true;
        break;
      }
    }
    // One unknown word refuses the whole tail. This keeps "MS-Mincho" in one piece and lets
    // ResolveFont go on to the next dash.
    if (!matched) return false;
  }
  bold = b;
  italic = i;
  return true;
}

// These arrays have static storage, so LatinFaceFor and the table rows can hand out pointers to
// them without any ownership.
constexpr char kTimes[] = "Times New Roman";
constexpr char kArial[] = "Arial";
constexpr char kCourier[] = "Courier New";

// A row that maps a PDF family to a face. It is compared with the name after ResolveFont has cut
// the subset tag, the style and the vendor tail, so "TimesNewRomanPSMT" is looked up as
// "TimesNewRoman".
struct Family {
  std::string_view pdf;  // family part of the PDF name, vendor tail removed
  bool numbered;         // the PDF family goes on with a design size ("CMR10", "LMRoman12")
  const char* word;      // the name word processors know
  FontClass fontClass;
  FontPitch pitch;
  // Style carried by the family code itself. ResolveFont adds it to the style read from the name
  // and never uses it to clear a flag: CMBX is bold with no style word at all.
  bool bold;
  bool italic;
};

// One-letter aliases for the rows of kFamilies and kCjkFamilies.
constexpr FontClass R = FontClass::Roman;
constexpr FontClass S = FontClass::Swiss;
constexpr FontClass M = FontClass::Modern;
constexpr FontClass D = FontClass::Decorative;
constexpr FontPitch V = FontPitch::Variable;
constexpr FontPitch F = FontPitch::Fixed;

// FindFamily scans the rows from the top and returns the first match. Numbered rows may begin
// alike, as CMB and CMBX do, in either order, because the rest of the name must be digits only:
// "CMBX10" leaves "X10" after CMB and is refused there, then "10" after CMBX and is accepted.
constexpr Family kFamilies[] = {
    // The standard fonts, their metric clones and the Windows names for them.
    {"TimesNewRoman", false, kTimes, R, V, false, false},
    {"Times", false, kTimes, R, V, false, false},
    {"NimbusRomNo9L", false, kTimes, R, V, false, false},
    {"NimbusRoman", false, kTimes, R, V, false, false},
    {"NimbusRomanNo9L", false, kTimes, R, V, false, false},
    {"LiberationSerif", false, kTimes, R, V, false, false},
    {"TeXGyreTermes", false, kTimes, R, V, false, false},
    {"FreeSerif", false, kTimes, R, V, false, false},
    {"Tinos", false, kTimes, R, V, false, false},
    {"Arial", false, kArial, S, V, false, false},
    {"Helvetica", false, kArial, S, V, false, false},
    {"NimbusSanL", false, kArial, S, V, false, false},
    {"NimbusSans", false, kArial, S, V, false, false},
    {"LiberationSans", false, kArial, S, V, false, false},
    {"TeXGyreHeros", false, kArial, S, V, false, false},
    {"FreeSans", false, kArial, S, V, false, false},
    {"Arimo", false, kArial, S, V, false, false},
    {"ArialNarrow", false, "Arial Narrow", S, V, false, false},
    {"HelveticaNarrow", false, "Arial Narrow", S, V, false, false},
    {"NimbusSansNarrow", false, "Arial Narrow", S, V, false, false},
    {"CourierNew", false, kCourier, M, F, false, false},
    {"Courier", false, kCourier, M, F, false, false},
    {"NimbusMonL", false, kCourier, M, F, false, false},
    {"NimbusMono", false, kCourier, M, F, false, false},
    {"LiberationMono", false, kCourier, M, F, false, false},
    {"TeXGyreCursor", false, kCourier, M, F, false, false},
    {"FreeMono", false, kCourier, M, F, false, false},
    {"Cousine", false, kCourier, M, F, false, false},
    {"Symbol", false, "Symbol", R, V, false, false},
    {"StandardSymL", false, "Symbol", R, V, false, false},
    {"StandardSymbols", false, "Symbol", R, V, false, false},
    {"ZapfDingbats", false, "Zapf Dingbats", D, V, false, false},
    {"ITCZapfDingbats", false, "Zapf Dingbats", D, V, false, false},
    {"Dingbats", false, "Zapf Dingbats", D, V, false, false},
    {"D050000L", false, "Zapf Dingbats", D, V, false, false},
    // The other URW base-35 clones and their Windows faces.
    {"Palatino", false, "Palatino Linotype", R, V, false, false},
    {"PalatinoLinotype", false, "Palatino Linotype", R, V, false, false},
    {"URWPalladioL", false, "Palatino Linotype", R, V, false, false},
    {"P052", false, "Palatino Linotype", R, V, false, false},
    {"TeXGyrePagella", false, "Palatino Linotype", R, V, false, false},
    {"BookAntiqua", false, "Book Antiqua", R, V, false, false},
    {"Bookman", false, "Bookman Old Style", R, V, false, false},
    {"URWBookmanL", false, "Bookman Old Style", R, V, false, false},
    {"TeXGyreBonum", false, "Bookman Old Style", R, V, false, false},
    {"NewCenturySchlbk", false, "Century Schoolbook", R, V, false, false},
    {"CenturySchL", false, "Century Schoolbook", R, V, false, false},
    {"TeXGyreSchola", false, "Century Schoolbook", R, V, false, false},
    {"CenturySchoolbook", false, "Century Schoolbook", R, V, false, false},
    // Common Windows faces under their PostScript names.
    {"ArialUnicodeMS", false, "Arial Unicode MS", S, V, false, false},
    {"ArialBlack", false, "Arial Black", S, V, false, false},
    {"ComicSansMS", false, "Comic Sans MS", FontClass::Script, V, false, false},
    {"TrebuchetMS", false, "Trebuchet MS", S, V, false, false},
    {"Calibri", false, "Calibri", S, V, false, false},
    {"Cambria", false, "Cambria", R, V, false, false},
    {"CambriaMath", false, "Cambria Math", R, V, false, false},
    {"Georgia", false, "Georgia", R, V, false, false},
    {"Verdana", false, "Verdana", S, V, false, false},
    {"Tahoma", false, "Tahoma", S, V, false, false},
    {"Garamond", false, "Garamond", R, V, false, false},
    {"Consolas", false, "Consolas", M, F, false, false},
    {"LucidaConsole", false, "Lucida Console", M, F, false, false},
    {"SegoeUI", false, "Segoe UI", S, V, false, false},
    {"CenturyGothic", false, "Century Gothic", S, V, false, false},
    // TeX's Computer Modern, its EC/cm-super and Latin Modern versions: the family code names
    // the style, a design size follows.
    {"CMR", true, kTimes, R, V, false, false},
    {"CMB", true, kTimes, R, V, true, false},
    {"CMBX", true, kTimes, R, V, true, false},
    {"CMTI", true, kTimes, R, V, false, true},
    {"CMSL", true, kTimes, R, V, false, true},
    {"CMBXTI", true, kTimes, R, V, true, true},
    {"CMBXSL", true, kTimes, R, V, true, true},
    {"CMCSC", true, kTimes, R, V, false, false},
    {"CMU", true, kTimes, R, V, false, false},
    {"CMMI", true, kTimes, R, V, false, true},
    {"CMMIB", true, kTimes, R, V, true, true},
    {"CMSY", true, kTimes, R, V, false, false},
    {"CMBSY", true, kTimes, R, V, true, false},
    {"CMEX", true, kTimes, R, V, false, false},
    {"CMTT", true, kCourier, M, F, false, false},
    {"CMITT", true, kCourier, M, F, false, true},
    {"CMSLTT", true, kCourier, M, F, false, true},
    {"CMTCSC", true, kCourier, M, F, false, false},
    {"CMSS", true, kArial, S, V, false, false},
    {"CMSSBX", true, kArial, S, V, true, false},
    {"CMSSI", true, kArial, S, V, false, true},
    {"CMSSDC", true, kArial, S, V, false, false},
    {"SFRM", true, kTimes, R, V, false, false},
    {"SFBX", true, kTimes, R, V, true, false},
    {"SFTI", true, kTimes, R, V, false, true},
    {"SFSL", true, kTimes, R, V, false, true},
    {"SFBI", true, kTimes, R, V, true, true},
    {"SFCC", true, kTimes, R, V, false, false},
    {"SFTT", true, kCourier, M, F, false, false},
    {"SFIT", true, kCourier, M, F, false, true},
    {"SFSS", true, kArial, S, V, false, false},
    {"SFSX", true, kArial, S, V, true, false},
    {"SFSI", true, kArial, S, V, false, true},
    {"LMRoman", true, kTimes, R, V, false, false},
    {"LMRomanSlant", true, kTimes, R, V, false, true},
    {"LMRomanCaps", true, kTimes, R, V, false, false},
    {"LMRomanDemi", true, kTimes, R, V, true, false},
    {"LMSans", true, kArial, S, V, false, false},
    {"LMSansDemiCond", true, kArial, S, V, true, false},
    {"LMMono", true, kCourier, M, F, false, false},
    {"LMMonoLt", true, kCourier, M, F, false, false},
    {"LMMonoSlant", true, kCourier, M, F, false, true},
    {"LMMathItalic", true, kTimes, R, V, false, true},
    {"LMMathSymbols", true, kTimes, R, V, false, false},
    {"LMMathExtension", true, kTimes, R, V, false, false},
};

// A row for East-Asian fonts, matched by prefix rather than by the whole name, so that foundry
// endings do not matter: "KozMinPro" is found under "KozMin".
struct CjkFamily {
  std::string_view prefix;  // the PDF name starts with it
  const char* word;         // the East-Asian face word processors know
  FontClass fontClass;      // Song/Ming/Mincho are roman, Hei/Gothic swiss
};

constexpr CjkFamily kCjkFamilies[] = {
    {"SimSun", "SimSun", R},
    {"NSimSun", "NSimSun", R},
    {"STSong", "SimSun", R},
    {"AdobeSong", "SimSun", R},
    {"SongStd", "SimSun", R},
    {"SimHei", "SimHei", S},
    {"STHeiti", "SimHei", S},
    {"AdobeHeiti", "SimHei", S},
    {"MicrosoftYaHei", "Microsoft YaHei", S},
    {"KaiTi", "KaiTi", R},
    {"STKaiti", "KaiTi", R},
    {"AdobeKaiti", "KaiTi", R},
    {"FangSong", "FangSong", R},
    {"STFangsong", "FangSong", R},
    {"AdobeFangsong", "FangSong", R},
    {"MingLiU", "MingLiU", R},
    {"PMingLiU", "PMingLiU", R},
    {"AdobeMing", "MingLiU", R},
    {"MSung", "MingLiU", R},
    {"MHei", "Microsoft JhengHei", S},
    {"MS-Mincho", "MS Mincho", R},
    {"MSMincho", "MS Mincho", R},
    {"MS-PMincho", "MS PMincho", R},
    {"MSPMincho", "MS PMincho", R},
    {"MS-Gothic", "MS Gothic", S},
    {"MSGothic", "MS Gothic", S},
    {"MS-PGothic", "MS PGothic", S},
    {"MSPGothic", "MS PGothic", S},
    {"KozMin", "MS Mincho", R},
    {"KozGo", "MS Gothic", S},
    {"HeiseiMin", "MS Mincho", R},
    {"HeiseiKakuGo", "MS Gothic", S},
    {"Ryumin", "MS Mincho", R},
    {"GothicBBB", "MS Gothic", S},
    {"Batang", "Batang", R},
    {"Gulim", "Gulim", S},
    {"Dotum", "Dotum", S},
    {"HYSMyeongJo", "Batang", R},
    {"HYGoThic", "Gulim", S},
    {"AdobeMyungjo", "Batang", R},
    {"NotoSansCJK", "Microsoft YaHei", S},
    {"NotoSerifCJK", "SimSun", R},
    {"SourceHanSans", "Microsoft YaHei", S},
    {"SourceHanSerif", "SimSun", R},
};

// Cuts at most one tail and is case-sensitive. The size test leaves at least three characters of
// family, so a very short name is not eaten by its own ending.
std::string_view StripVendorTail(std::string_view family) {
  // "PSMT" has to come first: with "MT" tried before it, "TimesNewRomanPSMT" would become
  // "TimesNewRomanPS" and miss its row.
  for (std::string_view tail : {"PSMT", "MT", "PS"}) {
    if (family.size() > tail.size() + 2 && family.ends_with(tail)) {
      return family.substr(0, family.size() - tail.size());
    }
  }
  return family;
}

// With equal lengths, a prefix match is a match of the whole string.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && StartsWithNoCase(a, b);
}

// Plain rows need the whole name, ignoring case; numbered rows need the code followed by a design
// size. The result points into kFamilies, so it stays valid for the whole run; null means that no
// row fits.
const Family* FindFamily(std::string_view family) {
  for (const Family& f : kFamilies) {
    if (!f.numbered) {
      if (EqualsNoCase(family, f.pdf)) return &f;
      continue;
    }
    // The name must be longer than the code, so a bare "CMR" without a size does not match. This
    // also keeps the digit test below from passing on an empty rest.
    if (family.size() <= f.pdf.size() || !StartsWithNoCase(family, f.pdf)) continue;
    const std::string_view size = family.substr(f.pdf.size());
    bool digits = true;
    for (char c : size) digits = digits && std::isdigit(static_cast<unsigned char>(c));
    if (digits) return &f;
  }
  return nullptr;
}

// The standard families also name their vendors' versions ("HelveticaNeueLTStd",
// "TimesLTStd", "CourierStd"): a name that starts with one of them is that family.
constexpr std::pair<std::string_view, std::string_view> kFamilyPrefixes[] = {
    {"Helvetica", "Helvetica"}, {"Times", "Times"}, {"Courier", "Courier"}, {"Arial", "Arial"}};

// Meant to run after FindFamily has failed, as ResolveFont does: "ArialNarrow" has its own row,
// and asking here first would turn it into plain Arial. Each entry of kFamilyPrefixes has a row in
// kFamilies, so the inner lookup finds one: "HelveticaNeueLTStd" gives the Helvetica row and so
// Arial.
const Family* FindFamilyByPrefix(std::string_view family) {
  for (const auto& [prefix, entry] : kFamilyPrefixes) {
    if (family.size() > prefix.size() && StartsWithNoCase(family, prefix)) return FindFamily(entry);
  }
  return nullptr;
}

// A style glued to the family without a separator ("DejaVuSansBold", "ArialItalic").
std::string_view StripGluedStyle(std::string_view family, bool& bold, bool& italic) {
  // The combined words stand before the single ones: "ArialBoldItalic" must lose "BoldItalic" at
  // once, since only one word is cut and "Italic" alone would leave "ArialBold".
  constexpr std::array<StyleWord, 5> kGlued{{{"BoldItalic", true, true},
                                             {"BoldOblique", true, true},
                                             {"Bold", true, false},
                                             {"Italic", false, true},
                                             {"Oblique", false, true}}};
  for (const StyleWord& w : kGlued) {
    // At least three characters must remain as the family, and the case must match exactly, so a
    // font simply called "Italic" keeps its name.
    if (family.size() >= w.word.size() + 3 && family.ends_with(w.word)) {
      bold = bold || w.bold;
      italic = italic || w.italic;
      return family.substr(0, family.size() - w.word.size());
    }
  }
  return family;
}

// Returns the first row whose prefix begins the name, ignoring case, or null for a font that is
// not in the East-Asian table.
const CjkFamily* FindCjkFamily(std::string_view name) {
  for (const CjkFamily& f : kCjkFamilies) {
    if (StartsWithNoCase(name, f.prefix)) return &f;
  }
  return nullptr;
}

// Picks the Latin partner by kind. Fixed pitch wins over the class; classes other than Modern and
// Swiss, Auto included, end at Times New Roman.
const char* LatinFaceFor(FontClass c, FontPitch p) {
  if (p == FontPitch::Fixed || c == FontClass::Modern) return kCourier;
  return c == FontClass::Swiss ? kArial : kTimes;
}

}  // namespace

// With no traits, style comes from the name and its table row alone, and an unknown family keeps
// the class Auto.
ResolvedFont ResolveFontName(std::string_view name) { return ResolveFont(name, 0); }

// Works in a fixed order: cut the subset tag, split off the style, cut the vendor tail, add the
// traits, then look up the East-Asian table, the exact families and the family prefixes. A name
// found in none of them is returned as its own family with known false. An empty name gives an
// empty family but still takes bold and italic from the traits.
ResolvedFont ResolveFont(std::string_view name, std::uint32_t traits) {
  ResolvedFont out;
  // Subset tag: six capital letters and '+' (ISO 32000-1 §9.6.4).
  if (name.size() > 7 && name[6] == '+') {
    bool tag = true;
    for (int k = 0; k < 6; ++k) tag = tag && name[k] >= 'A' && name[k] <= 'Z';
    // The length test above guarantees that something remains after the tag. Only this function's
    // own view moves; the caller's string is untouched.
    if (tag) name.remove_prefix(7);
  }
  std::string_view family = name;
  const auto comma = name.find(',');
  if (comma != std::string_view::npos) {
    family = name.substr(0, comma);
    // The result is ignored on purpose of the format: a comma ends the family whether or not the
    // words after it are known. If they are not, both flags stay false.
    ParseStyle(name.substr(comma + 1), out.bold, out.italic);
  } else {
    // The style may span several dashes ("NimbusRomNo9L-Regu-Slant"): the first dash after which
    // everything is style words ends the family.
    for (auto dash = name.find('-', 1); dash != std::string_view::npos;
         dash = name.find('-', dash + 1)) {
      // Searching from position 1 keeps the family from being empty. In "Source-Han-Bold" the
      // first dash fails on "Han-Bold" and the second succeeds, which gives the family
      // "Source-Han" in bold.
      if (ParseStyle(name.substr(dash + 1), out.bold, out.italic)) {
        family = name.substr(0, dash);
        break;
      }
    }
  }
  family = StripVendorTail(family);
  // Equality means that no comma, dash style or vendor tail was cut, and only then is a glued
  // style looked for: "DejaVuSansBold" becomes "DejaVuSans" in bold.
  if (family == name) family = StripGluedStyle(family, out.bold, out.italic);
  // The style of the name alone is kept before the traits are mixed in, because the numbered TeX
  // families below have to go back to it.
  const bool nameBold = out.bold;
  const bool nameItalic = out.italic;
  out.bold = out.bold || (traits & kRunTraitBold) != 0;
  out.italic = out.italic || (traits & kRunTraitItalic) != 0;

  // For an East-Asian font, family holds a Latin partner and eastAsia the face itself.
  // FontTable::note relies on eastAsia being filled to tell which of the two the PDF name and
  // PANOSE bytes describe.
  if (const CjkFamily* cjk = FindCjkFamily(family)) {
    out.eastAsia = cjk->word;
    out.fontClass = cjk->fontClass;
    out.pitch = FontPitch::Variable;
    // The pitch is variable here, so the class alone decides: SimHei is swiss and gets Arial,
    // SimSun is roman and gets Times New Roman.
    out.family = LatinFaceFor(out.fontClass, out.pitch);
    out.known = true;
    return out;
  }
  const Family* known = FindFamily(family);
  if (known == nullptr) known = FindFamilyByPrefix(family);
  if (const Family* f = known) {
    out.family = f->word;
    out.fontClass = f->fontClass;
    out.pitch = f->pitch;
    if (f->numbered) {
      // A TeX face's name holds its whole style; the font's italic flag only follows a slanted
      // design (the maths symbols of CMSY), which is no italic text.
      out.bold = nameBold;
      out.italic = nameItalic;
    }
    // This must follow the reset above, which would otherwise wipe the row's style. "CMBX10" has
    // no style in its name and becomes bold here; "CMSY10" with the italic trait ends up upright.
    out.bold = out.bold || f->bold;
    out.italic = out.italic || f->italic;
    out.known = true;
    return out;
  }
  // An unknown family keeps the spelling of the PDF, less the parts already cut, and known stays
  // false.
  out.family.assign(family);
  if (!family.empty()) {
    out.pitch = (traits & kRunTraitFixedPitch) != 0 ? FontPitch::Fixed : FontPitch::Variable;
    // Fixed pitch is tested before serif, so a monospaced font with serifs counts as modern.
    if ((traits & kRunTraitFixedPitch) != 0) {
      out.fontClass = FontClass::Modern;
    } else if ((traits & kRunTraitSerif) != 0) {
      out.fontClass = FontClass::Roman;
    } else if (traits != 0) {
      // Any other trait, even bold alone, leads to swiss. With no traits nothing is known about
      // the shape, so the class stays Auto, which FontTable::note may still replace when the same
      // face is noted again with a class.
      out.fontClass = FontClass::Swiss;
    }
  }
  return out;
}

// The value FontTable::xml writes into w:family. The strings are literals, so the caller frees
// nothing. Auto leaves the switch and takes the final return.
const char* FontClassValue(FontClass c) {
  switch (c) {
    case FontClass::Roman: return "roman";
    case FontClass::Swiss: return "swiss";
    case FontClass::Modern: return "modern";
    case FontClass::Script: return "script";
    case FontClass::Decorative: return "decorative";
    case FontClass::Auto: break;
  }
  return "auto";
}

// The counterpart for w:pitch, built the same way: Default leaves the switch and becomes
// "default".
const char* FontPitchValue(FontPitch p) {
  switch (p) {
    case FontPitch::Fixed: return "fixed";
    case FontPitch::Variable: return "variable";
    case FontPitch::Default: break;
  }
  return "default";
}

}  // namespace scriba
