// Focus hand-back: the application's focus-change signal tells which widget lost the focus to
// this button (the counterpart of the focus message carrying the previous window). Giving the
// focus back during the release ends the button's press, so the base class reports no click of its
// own and the parent gets one command only.
#include "quillon/skin/vel_SkinSysBtn.h"

#include <QApplication>
#include <QMouseEvent>

#include "quillon/skin/SkinWindow.h"

vel_SkinSysBtn::vel_SkinSysBtn(QWidget* parent) : vel_SkinBtn(parent) {
  connect(qApp, &QApplication::focusChanged, this, &vel_SkinSysBtn::onFocusChanged);
  // A click that is not the pointer's (Space on the focused button, a screen reader's press
  // action) is reported the same way; the pointer's own release never gets here, it ends the
  // press itself.
  connect(this, &QAbstractButton::clicked, this, [this] {
    const int id = skin::GetDlgCtrlID(this);
    skin::SendCommandToParent(this, BN_CLICKED);
    emit commandSent(id);
  });
}

void vel_SkinSysBtn::onFocusChanged(QWidget* old, QWidget* now) {
  if (now == this) m_pOldFocus = old;
}

void vel_SkinSysBtn::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && isDown()) {
    const QPoint pt = e->position().toPoint();
    if (skin::CaptionReleaseInside({0, 0, width(), height()}, pt.x(), pt.y())) {
      const int id = skin::GetDlgCtrlID(this);
      skin::SendCommandToParent(this, BN_CLICKED);
      emit commandSent(id);
    }
    if (m_pOldFocus && m_pOldFocus != this) {
      m_pOldFocus->setFocus(Qt::OtherFocusReason);
    }
    // Whatever happens to the press, the command above was this click's only report.
    setDown(false);
  }
  vel_SkinBtn::mouseReleaseEvent(e);
}
