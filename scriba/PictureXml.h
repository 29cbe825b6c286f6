// The DrawingML of a picture in a run: the graphic itself (shared by every placement) and the
// floating placement, anchored to its paragraph with square wrapping. The inline placement stays
// with DocxPicture::CreateElement.
#pragma once

#include <cstdint>
#include <string>

#include "scriba/XmlWriter.h"

namespace scriba {

struct PictureRef {
  std::uint32_t id;       // the drawing's number, unique in the document
  std::string mediaName;  // under word/media/
  std::string relId;      // the image relationship
  std::int64_t cx;        // EMU
  std::int64_t cy;
};

// wp:docPr, wp:cNvGraphicFramePr and a:graphic (ECMA-376-1 §20.4.2.5, §20.2.2.5), as both
// wp:inline and wp:anchor end.
void WritePictureGraphic(XmlWriter& x, const PictureRef& picture);

// A whole run holding a wp:anchor (§20.4.2.3): `x` from the margin, `y` from the paragraph, EMU;
// `wrap` a kWrap* value of scriba.h.
std::string AnchoredPictureRun(const PictureRef& picture, std::int64_t x, std::int64_t y,
                               std::int32_t wrap);

}  // namespace scriba
