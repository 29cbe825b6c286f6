// The PDF name goes in as the alternative name only for a face that stands for another (a clone,
// a TeX face, a CJK face); a face under its own name needs none.
#include "scriba/FontTable.h"

#include <algorithm>

#include "scriba/OoxmlNames.h"
#include "scriba/XmlWriter.h"

namespace scriba {

FontTable::Face& FontTable::face(const std::string& name) {
  for (Face& f : m_faces) {
    if (f.name == name) return f;
  }
  m_faces.push_back(Face{name, {}, FontClass::Auto, FontPitch::Default, std::nullopt});
  return m_faces.back();
}

void FontTable::note(const ResolvedFont& font, std::string_view pdfName,
                     const std::uint8_t* panose) {
  const bool hasPanose =
      panose != nullptr && std::any_of(panose, panose + 10, [](std::uint8_t b) { return b != 0; });
  for (const std::string* name : {&font.family, &font.eastAsia}) {
    if (name->empty()) continue;
    Face& f = face(*name);
    // The PDF name and PANOSE number describe the PDF's own face: for a CJK font that is the
    // East-Asian face, not the Latin partner chosen for it.
    const bool own = font.eastAsia.empty() || name == &font.eastAsia;
    // A face under its own name ("Calibri-Bold" for Calibri) needs no alternative name.
    if (own && f.altName.empty() && !pdfName.starts_with(*name)) f.altName.assign(pdfName);
    if (f.fontClass == FontClass::Auto) f.fontClass = font.fontClass;
    if (f.pitch == FontPitch::Default) f.pitch = font.pitch;
    if (hasPanose && own && !f.panose) {
      f.panose.emplace();
      std::copy(panose, panose + 10, f.panose->begin());
    }
  }
}

std::string FontTable::xml() const {
  using namespace ooxml;
  std::string out;
  XmlWriter x(out);
  x.declaration();
  x.open("w:fonts").attribute("xmlns:w", kNsW);
  for (const Face& f : m_faces) {
    x.open("w:font").attribute("w:name", f.name);
    // CT_Font's sequence: altName, panose1, charset, family, notTrueType, pitch.
    if (!f.altName.empty()) x.empty("w:altName").attribute("w:val", f.altName);
    if (f.panose) {
      x.empty("w:panose1").attribute("w:val", HexBytes(f.panose->data(), f.panose->size()));
    }
    x.empty("w:family").attribute("w:val", FontClassValue(f.fontClass));
    x.empty("w:pitch").attribute("w:val", FontPitchValue(f.pitch));
    x.close();
  }
  x.close();
  return out;
}

}  // namespace scriba
