// vel_SkinComboBox: a drop-down list combo box painted with fixed colours: background, outline, a
// white drop button with an orange chevron and the current text on an opaque background. Its
// drop-down list is drawn by m_listBox, attached the first time the list asks for its colours
// (the first time it drops down) and detached when the combo box goes.
#pragma once

#include <QBrush>
#include <QComboBox>

#include "quillon/skin/SkinPaint.h"
#include "quillon/skin/vel_SkinListBox.h"

class vel_SkinComboBox : public QComboBox {
  Q_OBJECT

 public:
  explicit vel_SkinComboBox(QWidget* parent = nullptr);
  ~vel_SkinComboBox() override;

  skin::ComboLook Look() const;
  // The owner-draw request: paints the face unless itemIndex is -1, which draws nothing.
  void DrawItem(QPainter& dc, int itemIndex);
  // The drop-down list's colour query: attaches m_listBox to list once.
  void OnCtlColorListBox(QAbstractItemView* list);

  COLORREF m_crBorder = RGB(87, 117, 159);
  COLORREF m_crTextBack = RGB(229, 239, 243);
  COLORREF m_crButtonBorder = RGB(87, 117, 159);
  COLORREF m_crArrow = RGB(230, 130, 12);
  COLORREF m_crText = RGB(87, 117, 159);
  QBrush m_hBackBrush{QColor(229, 239, 243)};
  vel_SkinListBox m_listBox;

  void showPopup() override;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  void paintFace(QPainter& dc);
};
