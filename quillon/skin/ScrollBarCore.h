// Everything a skinned scroll bar decides, without a window: the geometry of its five parts, the
// strict hit test, the clamped position operations with their report codes, dragging with
// re-anchoring and the auto-repeat timer state machine. The bar widget (vel_SkinScrollBar) owns
// one ScrollBarCore and carries out what it asks of its ScrollBarHost; tests drive it with a fake
// host and a fake vel_IScrollObj.
//
// Nothing is cached: every geometry and every hit test asks the scrolled object again for its
// maximum and its visible share.
#pragma once

#include <array>

#include "quillon/skin/SkinTypes.h"
#include "quillon/skin/vel_IScrollObj.h"

namespace skin {

// Part codes of a bar.
enum ScrollPart : int {
  kPartNone = -1,
  kPartArrow1 = 0,  // left or up arrow
  kPartArrow2 = 1,  // right or down arrow
  kPartThumb = 2,
  kPartTrackBack = 3,     // track before the thumb
  kPartTrackForward = 4,  // track after the thumb
};

// Bar orientation; also the `bar` argument handed to the scrolled object.
enum ScrollType : int { kScrollHorizontal = 0, kScrollVertical = 1 };

// Timers: the delay before auto-repeat, then the repeat.
constexpr int kRepeatTimerId = 1;
constexpr int kRepeatTimerMs = 50;
constexpr int kDelayTimerId = 2;
constexpr int kDelayTimerMs = 250;

// The thumb never gets shorter than this many pixels.
constexpr double kMinThumbLength = 16.0;

// The bar's measures for one client size, position, maximum and visible share.
struct ScrollGeometry {
  double thumbLength = 0;         // L, at least kMinThumbLength
  double trackSpan = 0;           // pixels the thumb start travels over
  double pixelsPerUnit = 0;       // 0 when the maximum is below 1
  int thumbStart = 0;             // s
  int thumbEnd = 0;               // e = s + trunc(L)
  std::array<SkinRect, 5> parts;  // indexed by ScrollPart 0..4
};

// Computes the geometry of a bar of client size w x h with arrow boxes a x b. `ratio` is the
// visible share the object reports; a share that is not a finite number counts as 0, so the
// thumb keeps its minimum length.
ScrollGeometry ComputeScrollGeometry(ScrollType type, int w, int h, int a, int b, int max,
                                     double ratio, int pos);

// The first part (0 to 4) that strictly contains (x, y), or kPartNone.
int HitTestScrollPart(const ScrollGeometry& geometry, int x, int y);

// v clamped to 0 .. max: 0 when the smaller of v and max is negative, else that smaller value.
int ClampScrollPos(int v, int max);

// What the bar needs from its window. The widget answers from Qt; tests answer with a fake that
// records the calls and runs the timers on a simulated clock.
class ScrollBarHost {
 public:
  virtual void ClientSize(int& w, int& h) const = 0;
  virtual void PointerPos(int& x, int& y) const = 0;  // current pointer, client coordinates
  virtual void Capture() = 0;
  virtual void ReleaseCapture() = 0;
  virtual void ShowHandCursor() = 0;
  virtual void StartTimer(int id, int ms) = 0;  // restarts a running timer of the same id
  virtual void StopTimer(int id) = 0;
  virtual void Invalidate() = 0;  // repaint later, background erased
  virtual void RepaintNow() = 0;

 protected:
  ~ScrollBarHost() = default;
};

class ScrollBarCore {
 public:
  ScrollBarCore(ScrollType type, ScrollBarHost& host) : m_nType(type), m_host(host) {}

  // Position operations. Each clamps the new position to 0 .. max and, when it differs from the
  // old one, reports the change code to the scrolled object and invalidates the bar; ScrollBy
  // also repaints at once. An unchanged position reports nothing.
  void LineBack();
  void LineForward();
  void PageBack();
  void PageForward();
  void ScrollBy(int n);

  // Pointer and timer events, client coordinates.
  void OnLButtonDown(int x, int y);
  void OnMouseMove(int x, int y);
  void OnLButtonUp();
  void OnTimer(int id);
  // One auto-repeat step; false ends the repeat (a track repeat whose part is no longer under
  // the pointer).
  bool StepRepeat();

  // Queries of the scrolled object; without one there is nothing to scroll.
  int ScrollMax() const;
  int ScrollPage() const;
  double ScrollRatio() const;
  ScrollGeometry Geometry() const;
  int HitTest(int x, int y) const;

  // State, named as the bar's members.
  int m_nPos = 0;
  int m_nArrowW = 17;
  int m_nArrowH = 17;
  int m_nType;
  vel_IScrollObj* m_pScrollObj = nullptr;  // borrowed; set by the owner before the bar is shown
  int m_nPressed = kPartNone;
  bool m_bPressing = false;
  int m_nDragLast = 0;

 private:
  enum class Redraw { Later, Now };
  void MoveTo(int v, int codeH, int codeV, Redraw redraw);
  int Along(int x, int y) const { return m_nType == kScrollHorizontal ? x : y; }

  ScrollBarHost& m_host;
};

}  // namespace skin
