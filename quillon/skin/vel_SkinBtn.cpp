// Painting copies one frame from the strip; there is no text or background: the frame covers the
// whole button, and the focus mark goes over it.
#include "quillon/skin/vel_SkinBtn.h"

#include <QMouseEvent>
#include <QPainter>

#include "quillon/skin/QtSkinCanvas.h"
#include "quillon/skin/SkinAccessible.h"
#include "quillon/skin/SkinWindow.h"

vel_SkinBtn::vel_SkinBtn(QWidget* parent) : QAbstractButton(parent) {
  skin::InstallAccessibleFactory();
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

vel_SkinBtn::~vel_SkinBtn() = default;

skin::ButtonState vel_SkinBtn::State() const { return {m_bHover, isDown(), !isEnabled()}; }

QSize vel_SkinBtn::sizeHint() const {
  if (m_img.IsEmpty()) return QSize(16, 16);
  return QSize(skin::FrameWidth(m_img.Width()), m_img.Height());
}

void vel_SkinBtn::paintEvent(QPaintEvent*) {
  if (m_img.IsEmpty()) return;
  QPainter p(this);
  const skin::BlitPlan plan =
      skin::ButtonBlit(State(), m_img.Width(), m_img.Height(), width(), height(), m_bStretch);
  if (plan.stretch) {
    m_img.DrawPartStretch(p, plan.dest.left, plan.dest.top, plan.dest.Width(), plan.dest.Height(),
                          plan.src.left, plan.src.top, plan.src.Width(), plan.src.Height());
  } else {
    m_img.DrawPart(p, plan.dest.left, plan.dest.top, plan.dest.Width(), plan.dest.Height(),
                   plan.src.left, plan.src.top);
  }
  if (hasFocus()) {
    skin::DrawFocusMark(
        p, skin::FocusMarkRect({0, 0, width(), height()}, skin::FocusMarkInset(width(), height())));
  }
}

// The parent's OnNotify runs before the signal, and a button without a parent widget sends
// neither.
void vel_SkinBtn::notifyHover(int entered) {
  const int id = skin::GetDlgCtrlID(this);
  // The notification goes only to a parent window.
  if (parentWidget()) {
    if (vel_SkinParent* parent = skin::SkinParentOf(this)) {
      parent->OnNotify(id, NM_SKINBTNHOVER, entered, this);
    }
    emit hoverChanged(id, entered);
  }
}

void vel_SkinBtn::mouseMoveEvent(QMouseEvent* e) {
  if (m_hover.OnMove() == skin::HoverChange::Entered) {
    m_bHover = true;
    update();
    notifyHover(1);
  }
  setCursor(m_hCursor);
  QAbstractButton::mouseMoveEvent(e);
}

void vel_SkinBtn::leaveEvent(QEvent* e) {
  // Here the notification goes out before m_bHover is cleared, while on entry the flag is set
  // first. A handler that calls State() therefore sees hover in both cases and must use the
  // entered value to tell them apart.
  if (m_hover.OnLeave() == skin::HoverChange::Left) {
    notifyHover(0);
    m_bHover = false;
    update();
  }
  QAbstractButton::leaveEvent(e);
}

void vel_SkinBtn::changeEvent(QEvent* e) {
  // The disabled frame is picked from isEnabled() at paint time, so a change of that flag needs a
  // repaint.
  if (e->type() == QEvent::EnabledChange) update();
  QAbstractButton::changeEvent(e);
}

void FitToFrame(vel_SkinBtn& button) {
  if (button.m_img.IsEmpty()) return;
  button.resize(skin::FrameWidth(button.m_img.Width()), button.m_img.Height());
  button.raise();
}
