// Qt side of the skinned scroll bars: timers, cursor and painting. The decisions are
// skin::ScrollBarCore's.
#include "quillon/skin/vel_SkinScrollBar.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QTimerEvent>

#include "quillon/skin/QtSkinCanvas.h"
#include "quillon/skin/SkinAccessible.h"

using skin::ToQColor;

vel_SkinScrollBar::vel_SkinScrollBar(skin::ScrollType type, QWidget* parent)
    : QWidget(parent), m_core(type, *this) {
  // The bar receives pointer moves without a pressed button so that it can show its cursor.
  setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);
  skin::InstallAccessibleFactory();
  setAttribute(Qt::WA_OpaquePaintEvent);
}

vel_SkinScrollBar::~vel_SkinScrollBar() = default;

bool vel_SkinScrollBar::Create(QWidget* parent, const QRect& rect, bool visible) {
  // The order matters: rect is in the new parent's coordinates, and changing the parent hides a
  // widget, so visibility is set last.
  setParent(parent);
  setGeometry(rect);
  setVisible(visible);
  return true;
}

void vel_SkinScrollBar::ClientSize(int& w, int& h) const {
  w = width();
  h = height();
}

// Answers with the position stored by the latest mouse event, not the live cursor, so a timer tick
// between moves works with that stored point.
void vel_SkinScrollBar::PointerPos(int& x, int& y) const {
  x = m_pointer.x();
  y = m_pointer.y();
}

// Qt grabs the pointer for the pressed widget until the release, which is the capture the bar
// needs; there is nothing more to do on either side.
void vel_SkinScrollBar::Capture() {}
void vel_SkinScrollBar::ReleaseCapture() {}

// Only notes the wish. The press and move handlers clear the flag before they call the core and
// read it afterwards.
void vel_SkinScrollBar::ShowHandCursor() { m_handWanted = true; }

void vel_SkinScrollBar::applyCursor() {
  if (m_handWanted) {
    // While the core is pressing, a move that asks for no hand leaves the cursor as it is, so it
    // doesn't flicker back when the pointer strays during a drag.
    setCursor(m_hCursor);
  } else if (!m_core.m_bPressing) {
    unsetCursor();
  }
}

// Any id other than kRepeatTimerId selects the delay timer. Starting a timer that is already
// running restarts it with the new interval.
void vel_SkinScrollBar::StartTimer(int id, int ms) {
  (id == skin::kRepeatTimerId ? m_repeatTimer : m_delayTimer).start(ms, this);
}

void vel_SkinScrollBar::StopTimer(int id) {
  (id == skin::kRepeatTimerId ? m_repeatTimer : m_delayTimer).stop();
}

void vel_SkinScrollBar::Invalidate() {
  // The core invalidates the bar exactly when its position changed.
  update();
  QAccessibleValueChangeEvent event(this, GetPos());
  QAccessible::updateAccessibility(&event);
}
void vel_SkinScrollBar::RepaintNow() { repaint(); }

void vel_SkinScrollBar::timerEvent(QTimerEvent* event) {
  // Qt hands out its own timer ids, so they are translated back to the core's two constants here.
  if (event->timerId() == m_delayTimer.timerId()) {
    m_core.OnTimer(skin::kDelayTimerId);
  } else if (event->timerId() == m_repeatTimer.timerId()) {
    m_core.OnTimer(skin::kRepeatTimerId);
  } else {
    QWidget::timerEvent(event);
  }
}

void vel_SkinScrollBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  // Stored before the core is called, because the core can ask for it through PointerPos while
  // handling the press.
  m_pointer = event->position().toPoint();
  m_handWanted = false;
  m_core.OnLButtonDown(m_pointer.x(), m_pointer.y());
  // A press can set the hand but never removes it; going back to the normal cursor is left to
  // applyCursor on the next move.
  if (m_handWanted) setCursor(m_hCursor);
  event->accept();
}

void vel_SkinScrollBar::mouseMoveEvent(QMouseEvent* event) {
  m_pointer = event->position().toPoint();
  m_handWanted = false;
  m_core.OnMouseMove(m_pointer.x(), m_pointer.y());
  applyCursor();
  event->accept();
}

void vel_SkinScrollBar::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  m_pointer = event->position().toPoint();
  m_core.OnLButtonUp();
  event->accept();
}

namespace {

// A 1-pixel line from `from` up to, not including, `to` (horizontal or vertical), as the
// platform's line drawing leaves out the last point.
void lineTo(QPainter& p, QPoint from, QPoint to) {
  if (from == to) return;
  // drawLine includes both end points, so the end is pulled back by one: from (0,0) to (17,0)
  // draws pixels 0 to 16.
  const QPoint last = from.x() == to.x() ? QPoint(to.x(), to.y() + (to.y() > from.y() ? -1 : 1))
                                         : QPoint(to.x() + (to.x() > from.x() ? -1 : 1), to.y());
  p.drawLine(from, last);
}

// Fill and a 1-pixel outline on the rectangle's own border pixels.
void outlined(QPainter& p, const QRect& r, COLORREF border, COLORREF fill) {
  if (r.width() <= 0 || r.height() <= 0) return;
  p.fillRect(r, ToQColor(fill));
  p.setPen(QPen(ToQColor(border), 1));
  p.setBrush(Qt::NoBrush);
  // A 1-pixel pen draws one pixel beyond the rectangle's width and height, so both shrink by one
  // to keep the outline inside r.
  p.drawRect(r.adjusted(0, 0, -1, -1));
}

}  // namespace

void vel_SkinScrollBar::paintEvent(QPaintEvent*) {
  if (!m_bPaint) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, false);
  const int w = width(), h = height();
  const bool horizontal = m_core.m_nType == skin::kScrollHorizontal;
  p.fillRect(QRect(0, 0, w, h), ToQColor(m_crBack));

  if (!m_imgTrack.IsEmpty()) {
    m_imgTrack.DrawStretch(p, 0, 0, w, h);
  } else {
    p.setPen(QPen(ToQColor(m_crTrackLine1), 1));
    if (horizontal) {
      lineTo(p, {0, 0}, {w, 0});
      p.setPen(QPen(ToQColor(m_crTrackLine2), 1));
      lineTo(p, {0, h - 1}, {w, h - 1});
    } else {
      lineTo(p, {0, 0}, {0, h});
      p.setPen(QPen(ToQColor(m_crTrackLine2), 1));
      lineTo(p, {w - 1, 0}, {w - 1, h});
    }
  }

  // Arrows go over the track and the thumb over both; with a scroll maximum of 0 there is no
  // thumb.
  paintArrows(p, w, h);

  const skin::ScrollGeometry g = m_core.Geometry();
  if (m_core.ScrollMax() > 0) paintThumb(p, g, w, h);
}

void vel_SkinScrollBar::paintArrows(QPainter& p, int w, int h) {
  const int a = m_core.m_nArrowW, b = m_core.m_nArrowH;
  const bool horizontal = m_core.m_nType == skin::kScrollHorizontal;
  // Both bitmaps are needed, otherwise both arrows are drawn as shapes. Bitmaps are stretched to
  // squares, of side a when horizontal and b when vertical.
  if (!m_imgArrow1.IsEmpty() && !m_imgArrow2.IsEmpty()) {
    if (horizontal) {
      m_imgArrow1.DrawStretch(p, 0, 0, a, a);
      m_imgArrow2.DrawStretch(p, w - a, 0, a, a);
    } else {
      m_imgArrow1.DrawStretch(p, 0, 0, b, b);
      m_imgArrow2.DrawStretch(p, 0, h - b, b, b);
    }
    return;
  }
  QPolygon first, second;
  if (horizontal) {
    outlined(p, QRect(0, 0, a, b), m_crArrowBorder, m_crArrowFill);
    outlined(p, QRect(w - a, 0, a, b), m_crArrowBorder, m_crArrowFill);
    // Anchor points are fixed offsets and only the triangle's size follows a and b. With a = b =
    // 17, dx and dy are 4: the left tip is at (6,8) with its base at x = 10, the right tip at w -
    // 7.
    const int dx = (a - 8) / 2, dy = (b - 8) / 2, x0 = w - a + 6;
    first << QPoint(10 - dx, 8) << QPoint(10, 8 - dy) << QPoint(10, 8 + dy);
    second << QPoint(x0, 8 - dy) << QPoint(x0 + dx, 8) << QPoint(x0, 8 + dy);
  } else {
    outlined(p, QRect(0, 0, a, b), m_crArrowBorder, m_crArrowFill);
    outlined(p, QRect(0, h - b, a, b), m_crArrowBorder, m_crArrowFill);
    const int dx = (a - 9) / 2, dy = (b - 9) / 2, y0 = h - b + 6;
    first << QPoint(8 - dx, 9) << QPoint(8, 9 - dy) << QPoint(8 + dx, 9);
    second << QPoint(8 - dx, y0) << QPoint(8, y0 + dy) << QPoint(8 + dx, y0);
  }
  p.setPen(QPen(ToQColor(m_crArrowGlyph), 1));
  p.setBrush(ToQColor(m_crArrowGlyph));
  p.drawPolygon(first);
  p.drawPolygon(second);
  p.setBrush(Qt::NoBrush);
}

void vel_SkinScrollBar::paintThumb(QPainter& p, const skin::ScrollGeometry& g, int w, int h) {
  const bool horizontal = m_core.m_nType == skin::kScrollHorizontal;
  const int s = g.thumbStart, e = g.thumbEnd;
  // thumbEnd is exclusive while QRect's corner points are inclusive, hence the - 1: s = 20 and e =
  // 50 give a width of 30.
  const QRect thumb = horizontal ? QRect(QPoint(s, 0), QPoint(e - 1, h - 1))
                                 : QRect(QPoint(0, s), QPoint(w - 1, e - 1));
  const int f = thumb.width(), gh = thumb.height();
  if (m_imgThumb.IsEmpty()) {
    outlined(p, thumb, m_crThumbBorder, m_crThumbFill);
    return;
  }
  const int bw = m_imgThumb.Width(), bh = m_imgThumb.Height();
  // Three slices with 4-pixel caps. The source reads the thumb's own thickness from the bitmap,
  // so a thumb bitmap is made as thick as the bar.
  if (horizontal && f > 8 && bw > 4) {
    // For s = 20 and e = 50 the caps cover 20 to 23 and 46 to 49, and the stretched middle the 22
    // pixels between. The caps keep their size whatever the thumb's length.
    m_imgThumb.DrawPart(p, s, 0, 4, gh, 0, 0);
    m_imgThumb.DrawPartStretch(p, s + 4, 0, f - 8, gh, 4, 0, bw - 8, gh);
    m_imgThumb.DrawPart(p, e - 4, 0, 4, gh, bw - 4, 0);
  } else if (!horizontal && gh > 8 && bh > 4) {
    m_imgThumb.DrawPart(p, 0, s, f, 4, 0, 0);
    m_imgThumb.DrawPartStretch(p, 0, s + 4, f, gh - 8, 0, 4, f, bh - 8);
    m_imgThumb.DrawPart(p, 0, e - 4, f, 4, 0, bh - 4);
  } else {
    // A thumb of 8 pixels or less has no room for a middle between the caps, so the whole bitmap
    // is scaled into it.
    m_imgThumb.DrawStretch(p, thumb.x(), thumb.y(), f, gh);
  }
}

vel_SkinHScrollBar::vel_SkinHScrollBar(QWidget* parent)
    : vel_SkinScrollBar(skin::kScrollHorizontal, parent) {}
bool vel_SkinHScrollBar::StepRepeat() { return m_core.StepRepeat(); }
// These getters ask the core on each call and keep no copy of the geometry here.
double vel_SkinHScrollBar::GetTrackSpan() const { return m_core.Geometry().trackSpan; }
double vel_SkinHScrollBar::GetThumbLength() const { return m_core.Geometry().thumbLength; }
double vel_SkinHScrollBar::GetPixelsPerUnit() const { return m_core.Geometry().pixelsPerUnit; }

vel_SkinVScrollBar::vel_SkinVScrollBar(QWidget* parent)
    : vel_SkinScrollBar(skin::kScrollVertical, parent) {}
bool vel_SkinVScrollBar::StepRepeat() { return m_core.StepRepeat(); }
double vel_SkinVScrollBar::GetTrackSpan() const { return m_core.Geometry().trackSpan; }
double vel_SkinVScrollBar::GetThumbLength() const { return m_core.Geometry().thumbLength; }
double vel_SkinVScrollBar::GetPixelsPerUnit() const { return m_core.Geometry().pixelsPerUnit; }
