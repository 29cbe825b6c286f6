// The skinned column header; see vel_SkinHeader.h.
#include "quillon/skin/vel_SkinHeader.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

#include "quillon/skin/ListCore.h"
#include "quillon/skin/QtSkinCanvas.h"

using skin::ToQColor;

vel_SkinHeader::vel_SkinHeader(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), m_hFont(QApplication::font()) {
  // Qt then no longer clears the viewport before a paint; the full-size copy of m_frame in
  // paintEvent covers the old pixels instead.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

vel_SkinHeader::~vel_SkinHeader() = default;

// vel_SkinList::paintEvent also calls this on its own surface and starts the row background at the
// returned height.
int vel_SkinHeader::FillBand(QPainter& dc, int width) {
  const int h = height();
  dc.fillRect(QRect(0, 0, width, h), ToQColor(m_crBack));
  return h;
}

void vel_SkinHeader::DrawHeader(QPainter& dc, int /*width*/, int height, const QRect& rect) {
  dc.fillRect(rect, ToQColor(m_crBack));
  // Read before the loop, because the first separator replaces the pen that brings the text colour
  // in.
  const QColor text = dc.pen().color();
  dc.setFont(m_hFont);
  dc.setBackgroundMode(Qt::TransparentMode);
  const QFontMetrics metrics(m_hFont);
  const QAbstractItemModel* m = model();
  for (int i = 0; i < count(); ++i) {
    if (isSectionHidden(i)) continue;
    // i is a logical index, so position, width and title still belong together after columns are
    // moved.
    const int x = sectionViewportPosition(i);
    const skin::HeaderItemPlan plan = skin::PlanHeaderItem({x, 0, x + sectionSize(i), height});
    // The separator runs from the top up to, not including, the bottom.
    dc.setPen(QPen(ToQColor(m_crLine), 1));
    // drawLine includes both end points: with lineTop 0 and lineBottom 20 it ends at 19. For equal
    // values the -1 would draw upwards, hence the test.
    if (plan.lineBottom > plan.lineTop) {
      dc.drawLine(plan.lineX, plan.lineTop, plan.lineX, plan.lineBottom - 1);
    }
    QString title = m ? m->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
    title.truncate(skin::kMaxItemText);
    const QRect r(plan.title.left, plan.title.top, plan.title.Width(), plan.title.Height());
    dc.setPen(text);
    dc.drawText(r, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                metrics.elidedText(title, Qt::ElideRight, r.width()));
  }
}

void vel_SkinHeader::paintEvent(QPaintEvent*) {
  QWidget* vp = viewport();
  if (!skin::FitFrameTo(m_frame, *vp)) return;
  const QSize size = vp->size();
  {
    // The block closes the painter on m_frame before the image is copied out below.
    QPainter p(&m_frame);
    p.setPen(ToQColor(m_crText));
    DrawHeader(p, size.width(), size.height(), QRect(QPoint(0, 0), size));
  }
  QPainter out(vp);
  out.drawImage(0, 0, m_frame);
}
