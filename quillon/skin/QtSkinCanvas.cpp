// Pixel rules: antialiasing is off so a 1-pixel pen on integer coordinates covers exactly the pixel
// row or column of the path, and a 2-pixel pen covers the path's pixel and the one before it.
// Lines include their end point (the platform's line drawing stops one pixel short of it; the one
// extra pixel at the end of a chevron or tick stroke is accepted).
#include "quillon/skin/QtSkinCanvas.h"

#include <QFontMetrics>
#include <QPen>
#include <QString>

#include "quillon/skin/SkinButtonLogic.h"

namespace skin {

bool FitFrameTo(QImage& frame, const QWidget& widget) {
  const QSize size = widget.size();
  if (size.isEmpty()) return false;
  const qreal dpr = widget.devicePixelRatioF();
  if (frame.size() != size * dpr || frame.devicePixelRatio() != dpr) {
    frame = QImage(size * dpr, QImage::Format_RGB32);
    frame.setDevicePixelRatio(dpr);
  }
  return true;
}

int QtTextFlags(unsigned f) {
  int q = 0;
  if (f & DT_CENTER) {
    q |= Qt::AlignHCenter;
  } else if (f & DT_RIGHT) {
    q |= Qt::AlignRight;
  } else {
    q |= Qt::AlignLeft;
  }
  if (f & DT_SINGLELINE) {
    if (f & DT_VCENTER) {
      q |= Qt::AlignVCenter;
    } else if (f & DT_BOTTOM) {
      q |= Qt::AlignBottom;
    } else {
      q |= Qt::AlignTop;
    }
    q |= Qt::TextSingleLine;
  } else {
    q |= Qt::AlignTop;
    if (f & DT_WORDBREAK) q |= Qt::TextWordWrap;
  }
  return q;
}

void QtSkinCanvas::FillRect(const SkinRect& r, COLORREF color) {
  if (r.IsEmpty()) return;
  m_p.fillRect(ToQRect(r), ToQColor(color));
}

void QtSkinCanvas::Rectangle(const SkinRect& r, COLORREF pen, int penWidth,
                             std::optional<COLORREF> fill) {
  if (r.IsEmpty()) return;
  m_p.save();
  m_p.setRenderHint(QPainter::Antialiasing, false);
  if (fill) m_p.fillRect(ToQRect(r), ToQColor(*fill));
  QPen qpen(ToQColor(pen));
  qpen.setWidth(penWidth);
  qpen.setJoinStyle(Qt::MiterJoin);
  m_p.setPen(qpen);
  m_p.setBrush(Qt::NoBrush);
  m_p.drawRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
  m_p.restore();
}

void QtSkinCanvas::Line(SkinPoint from, SkinPoint to, COLORREF pen, int penWidth) {
  m_p.save();
  m_p.setRenderHint(QPainter::Antialiasing, false);
  QPen qpen(ToQColor(pen));
  qpen.setWidth(penWidth);
  // A 1-pixel line covers both end points (the square cap adds no width); wider lines end flat at
  // their end points instead of growing by half their width.
  qpen.setCapStyle(penWidth <= 1 ? Qt::SquareCap : Qt::FlatCap);
  m_p.setPen(qpen);
  m_p.drawLine(QPoint(from.x, from.y), QPoint(to.x, to.y));
  m_p.restore();
}

void QtSkinCanvas::Text(const SkinRect& r, std::u16string_view text, COLORREF color,
                        std::optional<COLORREF> opaqueBack, unsigned format) {
  if (r.IsEmpty() || text.empty()) return;
  QString s = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
  const QRect qr = ToQRect(r);
  if ((format & DT_END_ELLIPSIS) && (format & DT_SINGLELINE)) {
    s = QFontMetrics(m_p.font()).elidedText(s, Qt::ElideRight, qr.width());
  }
  m_p.save();
  if (!(format & DT_NOCLIP)) m_p.setClipRect(qr, Qt::IntersectClip);
  m_p.setPen(ToQColor(color));
  if (opaqueBack) {
    m_p.setBackgroundMode(Qt::OpaqueMode);
    m_p.setBackground(ToQColor(*opaqueBack));
    // drawText fills only the text's own extent in opaque mode, as the platform's opaque text does.
    const QRect extent = m_p.boundingRect(qr, QtTextFlags(format), s);
    m_p.fillRect(extent, ToQColor(*opaqueBack));
  } else {
    m_p.setBackgroundMode(Qt::TransparentMode);
  }
  m_p.drawText(qr, QtTextFlags(format), s);
  m_p.restore();
}

void DrawFocusMark(QPainter& p, const SkinRect& r) {
  if (r.Width() < 2 || r.Height() < 2) return;
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setBrush(Qt::NoBrush);
  // The outline's path runs through the centres of its edge pixels, as Rectangle's does.
  const QRectF path(r.left + 0.5, r.top + 0.5, r.Width() - 1, r.Height() - 1);
  QPen under(Qt::white, 1);
  under.setCosmetic(true);
  p.setPen(under);
  p.drawRect(path);
  QPen dots(ToQColor(kFocusMarkColor), 1, Qt::DotLine);
  dots.setCosmetic(true);
  p.setPen(dots);
  p.drawRect(path);
  p.restore();
}

}  // namespace skin
