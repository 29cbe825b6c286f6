// Turns a PDF font name ("Arial,BoldItalic", "NimbusRomNo9L-ReguItal", "ABCDEF+SimSun") into the
// family a word processor knows, the kind of face it is (so that a word processor lacking it picks
// a face of the same kind), and the bold and italic the name or the font itself declares.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace scriba {

// ECMA-376-1 §17.18.30 ST_FontFamily.
enum class FontClass { Auto, Roman, Swiss, Modern, Script, Decorative };
// ECMA-376-1 §17.18.66 ST_Pitch.
enum class FontPitch { Default, Fixed, Variable };

struct ResolvedFont {
  std::string family;    // for Latin text; empty when the name gives none
  std::string eastAsia;  // the CJK face for East-Asian text; empty for a non-CJK font
  bool bold = false;
  bool italic = false;
  FontClass fontClass = FontClass::Auto;
  FontPitch pitch = FontPitch::Default;
  bool known = false;  // a face every word processor has, or a clone mapped to one
};

// The name alone.
ResolvedFont ResolveFontName(std::string_view pdfName);
// The name with the font's own traits (kRunTrait* bits of scriba.h): bold and italic add to the
// name's style, and the fixed pitch and serif traits give the kind of face where the name does not.
ResolvedFont ResolveFont(std::string_view pdfName, std::uint32_t traits);

const char* FontClassValue(FontClass c);
const char* FontPitchValue(FontPitch p);

}  // namespace scriba
