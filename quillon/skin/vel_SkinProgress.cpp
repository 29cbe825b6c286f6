// Qt's backing store already paints off-screen, so the bar draws straight onto it.
#include "quillon/skin/vel_SkinProgress.h"

#include <QAccessible>
#include <QPainter>

#include "quillon/skin/QtSkinCanvas.h"
#include "quillon/skin/SkinAccessible.h"

vel_SkinProgress::vel_SkinProgress(QWidget* parent) : QWidget(parent) {
  skin::InstallAccessibleFactory();
  setAttribute(Qt::WA_OpaquePaintEvent);
}

skin::ProgressLook vel_SkinProgress::Look() const {
  // An index outside the two fills falls back to the first rather than reading past the array.
  const int bar = (m_nBarBrush == 1) ? 1 : 0;
  return {m_crBorder, skin::FromQColor(m_hBackBrush.color()),
          skin::FromQColor(m_hBarBrush[bar].color())};
}

void vel_SkinProgress::paintEvent(QPaintEvent*) {
  QPainter p(this);
  skin::QtSkinCanvas canvas(p);
  skin::PaintProgress(canvas, width(), height(), Look(), m_nRange, m_nPos);
  // The owner changes the members and asks for a paint; the paint that shows a new percentage
  // tells a screen reader, so a fast run sends at most one event per percent.
  const int percent = Percent();
  if (percent != m_nAnnounced) {
    m_nAnnounced = percent;
    QAccessibleValueChangeEvent event(this, m_nPos);
    QAccessible::updateAccessibility(&event);
  }
}

int vel_SkinProgress::Percent() const { return skin::ProgressFillWidth(100, m_nRange, m_nPos); }
