// vel_SkinProgress: a progress bar painted as an outlined background with a solid fill whose width
// is trunc(inner width / m_nRange * m_nPos), at most the inner width, and nothing for a range of 0.
// The owner sets m_nRange and m_nPos and calls update().
#pragma once

#include <QBrush>
#include <QWidget>

#include "quillon/skin/SkinPaint.h"

class vel_SkinProgress : public QWidget {
  Q_OBJECT

 public:
  explicit vel_SkinProgress(QWidget* parent = nullptr);

  skin::ProgressLook Look() const;

  QBrush m_hBackBrush{QColor(239, 239, 239)};
  QBrush m_hBarBrush[2] = {QBrush(QColor(75, 145, 180)), QBrush(QColor(33, 217, 9))};
  int m_nBarBrush = 0;
  int m_nRange = 1;
  int m_nPos = 0;
  COLORREF m_crBorder = RGB(28, 67, 115);

 protected:
  void paintEvent(QPaintEvent* e) override;
};
