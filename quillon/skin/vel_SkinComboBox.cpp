// The combo box is always a drop-down list (not editable), whatever the template declared.
#include "quillon/skin/vel_SkinComboBox.h"

#include <QFrame>
#include <QPainter>

#include "quillon/skin/QtSkinCanvas.h"

vel_SkinComboBox::vel_SkinComboBox(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

vel_SkinComboBox::~vel_SkinComboBox() { m_listBox.UnsubclassWindow(); }

skin::ComboLook vel_SkinComboBox::Look() const {
  return {m_crBorder, m_crTextBack, m_crButtonBorder,
          m_crArrow,  m_crText,     skin::FromQColor(m_hBackBrush.color())};
}

void vel_SkinComboBox::paintFace(QPainter& dc) {
  dc.setFont(font());
  skin::QtSkinCanvas canvas(dc);
  const std::u16string text = currentText().left(skin::kMaxItemText).toStdU16String();
  skin::PaintComboFace(canvas, {0, 0, width(), height()}, Look(), text);
  // Step 5, the list's outline, is the list window's own edge once m_listBox holds the window.
  if (QAbstractItemView* list = m_listBox.GetSafeHwnd(); list && list->isVisible()) list->update();
}

void vel_SkinComboBox::DrawItem(QPainter& dc, int itemIndex) {
  if (itemIndex == -1) return;
  paintFace(dc);
}

void vel_SkinComboBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintFace(p);
}

void vel_SkinComboBox::OnCtlColorListBox(QAbstractItemView* list) {
  if (!m_listBox.GetSafeHwnd() && list && static_cast<QWidget*>(list) != this) {
    m_listBox.SubclassWindow(list);
  }
}

void vel_SkinComboBox::showPopup() {
  // The list asks for its colours when it first shows.
  OnCtlColorListBox(view());
  QComboBox::showPopup();
  // The list window's edge is m_listBox's outline: the pop-up frame Qt puts around the list would
  // draw a second, grey one.
  if (m_listBox.GetSafeHwnd()) {
    if (auto* frame = qobject_cast<QFrame*>(view()->parentWidget())) {
      frame->setFrameShape(QFrame::NoFrame);
      frame->setLineWidth(0);
    }
  }
}
