// vel_SkinEdit: a one-line edit box with a one-pixel border of its own colour (or none) instead of
// the platform's frame. Its text colour and background come from the parent dialog while that
// colours its controls (vel_SkinDlg with m_bCtlColor), otherwise from its own m_crText and
// m_hBackBrush. Typing a character repaints the whole box.
#pragma once

#include <QBrush>
#include <QLineEdit>

#include "quillon/skin/SkinWindow.h"

class vel_SkinEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit vel_SkinEdit(QWidget* parent = nullptr);

  // The text colour and background brush the next paint uses (the colour query's answer).
  skin::CtlColors Colors() const;

  COLORREF m_crText = RGB(13, 76, 123);
  COLORREF m_crBorder = RGB(64, 64, 64);
  COLORREF m_crBack = RGB(255, 255, 255);
  QBrush m_hBackBrush{QColor(255, 255, 255)};
  bool m_bBorder = true;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
};
