// SkinCanvas over a QPainter: how the platform-free paint routines reach the screen. Text uses the
// painter's current font; the caller sets it (the control's font, or the default GUI font).
#pragma once

#include <QColor>
#include <QPainter>
#include <QRect>

#include "quillon/skin/SkinCanvas.h"

namespace skin {

inline QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline COLORREF FromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }
inline QRect ToQRect(const SkinRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// Maps DT_* flags to Qt alignment and wrapping flags (ellipsis and clipping are done by
// QtSkinCanvas::Text itself).
int QtTextFlags(unsigned dtFormat);

class QtSkinCanvas final : public SkinCanvas {
 public:
  // Borrows the painter, which must be active for the canvas's lifetime.
  explicit QtSkinCanvas(QPainter& painter) : m_p(painter) {}

  void FillRect(const SkinRect& r, COLORREF color) override;
  void Rectangle(const SkinRect& r, COLORREF pen, int penWidth,
                 std::optional<COLORREF> fill) override;
  void Line(SkinPoint from, SkinPoint to, COLORREF pen, int penWidth) override;
  void Text(const SkinRect& r, std::u16string_view text, COLORREF color,
            std::optional<COLORREF> opaqueBack, unsigned format) override;

 private:
  QPainter& m_p;
};

}  // namespace skin
