// Qt's backing store already paints off-screen, so the bar draws straight onto it.
#include "quillon/skin/vel_SkinProgress.h"

#include <QPainter>

#include "quillon/skin/QtSkinCanvas.h"

vel_SkinProgress::vel_SkinProgress(QWidget* parent) : QWidget(parent) {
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
}
