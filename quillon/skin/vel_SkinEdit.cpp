// The box paints its background itself and lets QLineEdit draw text and cursor on a transparent
// base, then draws the border over the outermost pixels (the platform's non-client edge).
#include "quillon/skin/vel_SkinEdit.h"

#include <QKeyEvent>
#include <QPainter>

#include "quillon/skin/QtSkinCanvas.h"
#include "quillon/skin/SkinPaint.h"

vel_SkinEdit::vel_SkinEdit(QWidget* parent) : QLineEdit(parent) {
  setFrame(false);
  // These margins keep the text clear of the one-pixel border that paintEvent draws over the edge.
  setTextMargins(3, 1, 2, 1);
  setMouseTracking(true);
}

skin::CtlColors vel_SkinEdit::Colors() const {
  return skin::QueryCtlColor(this, {m_crText, m_hBackBrush});
}

void vel_SkinEdit::paintEvent(QPaintEvent* e) {
  const skin::CtlColors colors = Colors();
  const QColor text = skin::ToQColor(colors.text);
  // setPalette itself schedules another paint, so it runs only when a colour differs; called on
  // every paint, it would keep the box repainting without end.
  if (palette().color(QPalette::Text) != text ||
      palette().color(QPalette::Base) != QColor(Qt::transparent)) {
    QPalette pal = palette();
    pal.setColor(QPalette::Text, text);
    pal.setColor(QPalette::Base, Qt::transparent);
    setPalette(pal);
  }
  {
    // The block ends this painter before QLineEdit::paintEvent opens its own on the same widget.
    QPainter p(this);
    p.fillRect(rect(), colors.brush);
  }
  QLineEdit::paintEvent(e);
  if (m_bBorder) {
    QPainter p(this);
    skin::QtSkinCanvas canvas(p);
    skin::PaintOutline(canvas, width(), height(), m_crBorder);
  }
}

void vel_SkinEdit::keyPressEvent(QKeyEvent* e) {
  // update() only queues the paint, so it runs after QLineEdit has taken the key. Keys without
  // text, such as the arrows, skip it.
  if (!e->text().isEmpty()) update();
  QLineEdit::keyPressEvent(e);
}

void vel_SkinEdit::focusInEvent(QFocusEvent* e) {
  update();
  QLineEdit::focusInEvent(e);
}

void vel_SkinEdit::focusOutEvent(QFocusEvent* e) {
  update();
  QLineEdit::focusOutEvent(e);
}

void vel_SkinEdit::enterEvent(QEnterEvent* e) {
  update();
  QLineEdit::enterEvent(e);
}

void vel_SkinEdit::leaveEvent(QEvent* e) {
  update();
  QLineEdit::leaveEvent(e);
}
