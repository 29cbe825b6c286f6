// The fonts a document uses, for its font table part (ECMA-376-1 §17.8.3): each face with the
// PDF name it came from as its alternative name, its kind and pitch, and its PANOSE number where
// the PDF's own font program gave one, so that a word processor lacking the face substitutes one
// of the same kind.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scriba/FontName.h"

namespace scriba {

class FontTable {
 public:
  using Panose = std::array<std::uint8_t, 10>;

  // Records the faces of `font` (its Latin family and its East-Asian face). The first PDF name and
  // the first PANOSE number given for a face are kept. `panose` may be null; all zero means none.
  // May throw std::bad_alloc.
  void note(const ResolvedFont& font, std::string_view pdfName, const std::uint8_t* panose);
  // The whole w:fonts part.
  std::string xml() const;

 private:
  struct Face {
    std::string name;
    std::string altName;
    FontClass fontClass = FontClass::Auto;
    FontPitch pitch = FontPitch::Default;
    std::optional<Panose> panose;
  };
  Face& face(const std::string& name);
  std::vector<Face> m_faces;  // in first-use order; a document uses a handful
};

}  // namespace scriba
