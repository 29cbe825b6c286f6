// The drawing surface the platform-free paint routines draw on. The widgets pass a QPainter-backed
// canvas (QtSkinCanvas); tests pass a recording canvas and check the calls. The operations follow
// the dialogs' drawing model: rectangles with exclusive right/bottom, outlines drawn by a pen whose
// path runs along (left, top) - (right - 1, bottom - 1), text drawn in the surface's current font.
#pragma once

#include <optional>
#include <string_view>

#include "quillon/skin/SkinTypes.h"

namespace skin {

class SkinCanvas {
 public:
  virtual ~SkinCanvas() = default;
  // Fills [left, right) x [top, bottom).
  virtual void FillRect(const SkinRect& r, COLORREF color) = 0;
  // Fills r with fill (when given) and strokes its outline with a pen of penWidth pixels centred on
  // the path (left, top) - (right - 1, bottom - 1).
  virtual void Rectangle(const SkinRect& r, COLORREF pen, int penWidth,
                         std::optional<COLORREF> fill) = 0;
  // A straight line with a pen of penWidth pixels.
  virtual void Line(SkinPoint from, SkinPoint to, COLORREF pen, int penWidth) = 0;
  // Text inside r with the DT_* format flags, clipped to r. opaqueBack fills the text's own extent
  // behind the glyphs; without it the background stays as it is.
  virtual void Text(const SkinRect& r, std::u16string_view text, COLORREF color,
                    std::optional<COLORREF> opaqueBack, unsigned format) = 0;
};

}  // namespace skin
