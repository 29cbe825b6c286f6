// vel_SkinStatic: a label that paints its own background and text (m_bOwnerPaint, the default) in
// m_crText on m_hBackBrush with the DT_* format m_nFormat (word wrap by default), or is painted the
// plain way with the colours of the colour query. The hand cursor shows over it.
// An owner that changes m_crBack also replaces m_hBackBrush with a brush of the new colour.
#pragma once

#include <QBrush>
#include <QFont>
#include <QLabel>

#include "quillon/skin/SkinTypes.h"

class vel_SkinStatic : public QLabel {
  Q_OBJECT

 public:
  explicit vel_SkinStatic(QWidget* parent = nullptr);

  COLORREF m_crText = RGB(50, 50, 155);
  COLORREF m_crBack = RGB(225, 235, 238);
  QBrush m_hBackBrush{QColor(225, 235, 238)};
  unsigned m_nFormat = DT_WORDBREAK;
  QFont m_font;  // "Tahoma", 11 pixels, normal weight
  bool m_bOwnerPaint = true;

 protected:
  void paintEvent(QPaintEvent* e) override;
};
