// SkinCanvas over a QPainter: how the platform-free paint routines reach the screen. Text uses the
// painter's current font; the caller sets it (the control's font, or the default GUI font).
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QWidget>

#include "quillon/skin/SkinCanvas.h"

namespace skin {

inline QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline COLORREF FromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }
inline QRect ToQRect(const SkinRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// Makes `frame` the off-screen surface a paint of `widget` draws into, at the screen's pixel
// density so that text stays sharp on scaled screens; an unchanged size keeps the surface. False
// when the widget is empty (nothing to paint).
bool FitFrameTo(QImage& frame, const QWidget& widget);

// Maps DT_* flags to Qt alignment and wrapping flags (ellipsis and clipping are done by
// QtSkinCanvas::Text itself).
int QtTextFlags(unsigned dtFormat);

// Draws the focus mark (SkinButtonLogic.h) along r: a white line under a dotted one of
// kFocusMarkColor. Nothing for an empty r.
void DrawFocusMark(QPainter& p, const SkinRect& r);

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
