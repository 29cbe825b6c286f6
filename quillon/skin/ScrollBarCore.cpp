// Scroll bar logic without a window; see ScrollBarCore.h.
#include "quillon/skin/ScrollBarCore.h"

#include <algorithm>
#include <cmath>

#include "common/saturate.h"

namespace skin {

namespace {

// Truncation toward zero, guarded: a double far outside int's range is undefined behaviour in a
// plain cast, and a bar can meet one when a broken object reports absurd measures. An infinite
// measure counts as none.
int Trunc(double v) { return std::isfinite(v) ? SaturateCast<int>(v) : 0; }

}  // namespace

ScrollGeometry ComputeScrollGeometry(ScrollType type, int w, int h, int a, int b, int max,
                                     double ratio, int pos) {
  if (!std::isfinite(ratio)) ratio = 0;
  ScrollGeometry g;
  if (type == kScrollHorizontal) {
    const double track = static_cast<double>(w) - 2.0 * a;
    g.thumbLength = std::max(track * ratio, kMinThumbLength);
    g.trackSpan = track - Trunc(g.thumbLength);
    g.pixelsPerUnit = max >= 1 ? g.trackSpan / max : 0.0;
    g.thumbStart = a + Trunc(g.pixelsPerUnit * pos);
    g.thumbEnd = g.thumbStart + Trunc(g.thumbLength);
    const int s = g.thumbStart, e = g.thumbEnd;
    g.parts = {SkinRect{0, 0, a, h}, SkinRect{w - a, 0, w, h}, SkinRect{s, 0, e, h},
               SkinRect{a, 0, s, h}, SkinRect{e, 0, w - a, h}};
  } else {
    // The thumb's length is taken from three arrow heights less, while it travels over two.
    g.thumbLength = std::max((static_cast<double>(h) - 3.0 * b) * ratio, kMinThumbLength);
    g.trackSpan = (static_cast<double>(h) - 2.0 * b) - g.thumbLength + 1.0;
    g.pixelsPerUnit = max >= 1 ? g.trackSpan / max : 0.0;
    g.thumbStart = b + Trunc(g.pixelsPerUnit * pos);
    g.thumbEnd = g.thumbStart + Trunc(g.thumbLength);
    const int s = g.thumbStart, e = g.thumbEnd;
    g.parts = {SkinRect{0, 0, w, b}, SkinRect{0, h - b, w, h}, SkinRect{0, s, w, e},
               SkinRect{0, b, w, s}, SkinRect{0, e, w, h - b}};
  }
  return g;
}

int HitTestScrollPart(const ScrollGeometry& geometry, int x, int y) {
  for (int p = 0; p < 5; ++p) {
    if (geometry.parts[p].StrictlyContains(x, y)) return p;
  }
  return kPartNone;
}

int ClampScrollPos(int v, int max) {
  const int smaller = std::min(v, max);
  return smaller < 0 ? 0 : smaller;
}

int ScrollBarCore::ScrollMax() const {
  return m_pScrollObj ? m_pScrollObj->GetScrollMax(m_nType) : 0;
}
int ScrollBarCore::ScrollPage() const {
  return m_pScrollObj ? m_pScrollObj->GetScrollPage(m_nType) : 0;
}
double ScrollBarCore::ScrollRatio() const {
  return m_pScrollObj ? m_pScrollObj->GetScrollRatio(m_nType) : 0.0;
}

ScrollGeometry ScrollBarCore::Geometry() const {
  int w = 0, h = 0;
  m_host.ClientSize(w, h);
  return ComputeScrollGeometry(static_cast<ScrollType>(m_nType), w, h, m_nArrowW, m_nArrowH,
                               ScrollMax(), ScrollRatio(), m_nPos);
}

int ScrollBarCore::HitTest(int x, int y) const { return HitTestScrollPart(Geometry(), x, y); }

void ScrollBarCore::MoveTo(int v, int codeH, int codeV, Redraw redraw) {
  const int pos = ClampScrollPos(v, ScrollMax());
  if (pos == m_nPos) return;
  m_nPos = pos;
  if (m_pScrollObj) m_pScrollObj->OnScrollPosChanged(m_nType == kScrollHorizontal ? codeH : codeV);
  m_host.Invalidate();
  if (redraw == Redraw::Now) m_host.RepaintNow();
}

// Overflow-safe sum: positions and pages are ints from outside, and a wrapped sum would jump the
// thumb to the wrong end.
static int AddClamped(int a, long long b) {
  return SaturateCast<int>(static_cast<long long>(a) + b);
}

void ScrollBarCore::LineBack() {
  MoveTo(AddClamped(m_nPos, -1), kReportHorizontalLineBack, kReportVertical, Redraw::Later);
}
void ScrollBarCore::LineForward() {
  MoveTo(AddClamped(m_nPos, 1), kReportHorizontal, kReportVerticalForward, Redraw::Later);
}
void ScrollBarCore::PageBack() {
  MoveTo(AddClamped(m_nPos, -static_cast<long long>(ScrollPage())), kReportHorizontal,
         kReportVertical, Redraw::Later);
}
void ScrollBarCore::PageForward() {
  MoveTo(AddClamped(m_nPos, ScrollPage()), kReportHorizontal, kReportVertical, Redraw::Later);
}
void ScrollBarCore::ScrollBy(int n) {
  MoveTo(AddClamped(m_nPos, n), kReportHorizontal, kReportVerticalForward, Redraw::Now);
}

void ScrollBarCore::OnLButtonDown(int x, int y) {
  const int p = HitTest(x, y);
  m_host.Capture();
  if (p != kPartNone && ScrollMax() > 0) m_host.ShowHandCursor();
  m_bPressing = true;
  switch (p) {
    case kPartArrow1:
      LineBack();
      m_nPressed = kPartArrow1;
      m_host.StartTimer(kDelayTimerId, kDelayTimerMs);
      break;
    case kPartArrow2:
      LineForward();
      m_nPressed = kPartArrow2;
      m_host.StartTimer(kDelayTimerId, kDelayTimerMs);
      break;
    case kPartThumb:
      m_nPressed = kPartThumb;
      m_nDragLast = Along(x, y);
      break;
    case kPartTrackBack:
      PageBack();
      m_nPressed = kPartTrackBack;
      m_host.StartTimer(kDelayTimerId, kDelayTimerMs);
      break;
    case kPartTrackForward:
      PageForward();
      m_nPressed = kPartTrackForward;
      m_host.StartTimer(kDelayTimerId, kDelayTimerMs);
      break;
    default: break;
  }
}

void ScrollBarCore::OnMouseMove(int x, int y) {
  const ScrollGeometry g = Geometry();
  if (HitTestScrollPart(g, x, y) != kPartNone && ScrollMax() > 0) m_host.ShowHandCursor();
  if (!m_bPressing || m_nPressed != kPartThumb) return;
  // Without whole units to move over (max 0) a drag moves nothing; dividing by 0 pixels per
  // unit would give no finite step count.
  if (g.pixelsPerUnit <= 0) return;
  const int along = Along(x, y);
  const int steps = Trunc((along - m_nDragLast) / g.pixelsPerUnit);
  if (steps != 0) {
    ScrollBy(steps);
    // Re-anchor only on whole steps: smaller movements add up with the next ones.
    m_nDragLast = along;
  }
}

void ScrollBarCore::OnLButtonUp() {
  m_host.ReleaseCapture();
  m_bPressing = false;
  m_nPressed = kPartNone;
}

void ScrollBarCore::OnTimer(int id) {
  if (id == kDelayTimerId) {
    m_host.StopTimer(kDelayTimerId);
    m_host.StartTimer(kRepeatTimerId, kRepeatTimerMs);
  } else if (id == kRepeatTimerId) {
    if (!m_bPressing || !StepRepeat()) m_host.StopTimer(kRepeatTimerId);
  }
}

bool ScrollBarCore::StepRepeat() {
  int x = 0, y = 0;
  m_host.PointerPos(x, y);
  switch (m_nPressed) {
    case kPartArrow1: LineBack(); return true;
    case kPartArrow2: LineForward(); return true;
    case kPartTrackBack:
      if (HitTest(x, y) != kPartTrackBack) return false;
      PageBack();
      return true;
    case kPartTrackForward:
      if (HitTest(x, y) != kPartTrackForward) return false;
      PageForward();
      return true;
    default: return true;
  }
}

}  // namespace skin
