// vel_SkinProgress: a progress bar painted as an outlined background with a solid fill whose width
// is trunc(inner width / m_nRange * m_nPos), at most the inner width, and nothing for a range of 0.
// The owner sets m_nRange and m_nPos and calls update(); the paint that shows a new percentage
// announces the value to a screen reader.
#pragma once

#include <QBrush>
#include <QWidget>

#include "quillon/skin/SkinPaint.h"

class vel_SkinProgress : public QWidget {
  Q_OBJECT

 public:
  explicit vel_SkinProgress(QWidget* parent = nullptr);

  skin::ProgressLook Look() const;
  // How full the bar is, 0 to 100: the fill of a bar 100 pixels wide.
  int Percent() const;

  QBrush m_hBackBrush{QColor(239, 239, 239)};
  QBrush m_hBarBrush[2] = {QBrush(QColor(75, 145, 180)), QBrush(QColor(33, 217, 9))};
  int m_nBarBrush = 0;
  int m_nRange = 1;
  int m_nPos = 0;
  COLORREF m_crBorder = RGB(28, 67, 115);
  int m_nAnnounced = -1;  // the percentage last announced

 protected:
  void paintEvent(QPaintEvent* e) override;
};
