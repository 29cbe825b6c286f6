// vel_SkinHeader: the column header of the skinned report list, painted flat from three colours:
// a background band, a separator line at the right edge of every column and the column titles
// centred 4 pixels below the top. It paints off-screen and copies once. Resizing and moving
// columns stay the header view's own.
#pragma once

#include <QFont>
#include <QHeaderView>

#include "quillon/skin/SkinTypes.h"

class vel_SkinHeader : public QHeaderView {
  Q_OBJECT

 public:
  explicit vel_SkinHeader(QWidget* parent = nullptr);
  ~vel_SkinHeader() override;

  // Fills the band from the header's client top-left, `width` wide and as high as the header,
  // with m_crBack; returns the header's client height.
  virtual int FillBand(QPainter& dc, int width);
  // Fills `rect` with m_crBack, then per column its separator and its title, with the painter's
  // pen colour as the text colour.
  virtual void DrawHeader(QPainter& dc, int width, int height, const QRect& rect);

  COLORREF m_crBack = RGB(20, 142, 195);
  COLORREF m_crText = RGB(255, 255, 255);
  COLORREF m_crLine = RGB(100, 100, 100);
  QFont m_hFont;  // title font; the application's default font until the owner sets one

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage m_frame;  // off-screen surface, kept between paints of the same size
};
