// Qt has no hot-tracking of its own for a custom-painted button, so the check box repaints itself
// whenever m_bHover changes, as a port without the platform's hot-tracking must.
#include "quillon/skin/vel_SkinCheckBox.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

#include "quillon/skin/QtSkinCanvas.h"
#include "quillon/skin/SkinAccessible.h"
#include "quillon/skin/SkinButtonLogic.h"

vel_SkinCheckBox::vel_SkinCheckBox(QWidget* parent) : QAbstractButton(parent) {
  m_font.setFamily(QStringLiteral("Tahoma"));
  m_font.setPixelSize(11);
  m_font.setWeight(QFont::Normal);
  skin::InstallAccessibleFactory();
  setCheckable(true);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

skin::CheckBoxLook vel_SkinCheckBox::Look() const {
  return {m_crBack,    m_crBoxBorder, m_crBoxInner, m_crBoxInnerHover,
          m_crBoxFill, m_crText,      m_crCheck};
}

QSize vel_SkinCheckBox::sizeHint() const {
  return QSize(16 + QFontMetrics(m_font).horizontalAdvance(text()) + 4, 16);
}

void vel_SkinCheckBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setFont(m_font);
  skin::QtSkinCanvas canvas(p);
  const std::u16string label = text().toStdU16String();
  skin::PaintCheckBox(canvas, {0, 0, width(), height()}, Look(), m_bHover, isChecked(), label);
  if (hasFocus()) {
    // Around the label, as a check box shows its focus.
    const int right = std::min(width(), 16 + QFontMetrics(m_font).horizontalAdvance(text()) + 3);
    skin::DrawFocusMark(p, skin::FocusMarkRect({14, 0, right, height()}, 0));
  }
}

void vel_SkinCheckBox::mouseMoveEvent(QMouseEvent* e) {
  if (!m_bHover) {
    m_bHover = true;
    update();
  }
  QAbstractButton::mouseMoveEvent(e);
}

void vel_SkinCheckBox::leaveEvent(QEvent* e) {
  if (m_bHover) {
    m_bHover = false;
    update();
  }
  QAbstractButton::leaveEvent(e);
}
