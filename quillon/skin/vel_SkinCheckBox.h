// vel_SkinCheckBox: an automatic check box painted with lines and rectangles in fixed colours: a
// box with an inner ring that turns golden while the pointer is over it, a tick when checked and a
// single-line label cut with an ellipsis when it does not fit. Clicking toggles it (Qt's checkable
// button does the tracking) and the dialog gets the click as a command.
#pragma once

#include <QAbstractButton>
#include <QFont>

#include "quillon/skin/SkinPaint.h"

class vel_SkinCheckBox : public QAbstractButton {
  Q_OBJECT

 public:
  explicit vel_SkinCheckBox(QWidget* parent = nullptr);

  skin::CheckBoxLook Look() const;

  COLORREF m_crBack = RGB(225, 230, 236);
  COLORREF m_crBoxBorder = RGB(64, 64, 64);
  COLORREF m_crBoxInner = RGB(255, 255, 255);
  COLORREF m_crBoxInnerHover = RGB(220, 170, 0);
  COLORREF m_crBoxFill = RGB(238, 238, 238);
  COLORREF m_crText = RGB(255, 186, 161);
  COLORREF m_crCheck = RGB(70, 148, 1);
  QFont m_font;  // "Tahoma", 11 pixels, normal weight
  bool m_bHover = false;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;
};
