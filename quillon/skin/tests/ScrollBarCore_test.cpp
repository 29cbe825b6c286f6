// The scroll bar logic against a fake scrolled object and a fake window whose timers run on a
// simulated millisecond clock.
#include "quillon/skin/ScrollBarCore.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <vector>

namespace skin {
namespace {

class FakeScrollObj : public vel_IScrollObj {
 public:
  int max = 0;
  int page = 0;
  double ratio = 1.0;
  std::vector<int> codes;
  int GetScrollMax(int) override { return max; }
  int GetScrollPage(int) override { return page; }
  double GetScrollRatio(int) override { return ratio; }
  int OnScrollPosChanged(int code) override {
    codes.push_back(code);
    return 0;
  }
  int ReservedQuery(int) override { return 0; }
};

class FakeHost : public ScrollBarHost {
 public:
  int w = 200, h = 17;
  int px = -100, py = -100;
  bool captured = false;
  int handCursors = 0, invalidates = 0, repaints = 0;
  struct Timer {
    int period;
    long due;
  };
  std::map<int, Timer> timers;
  long now = 0;
  ScrollBarCore* core = nullptr;

  void ClientSize(int& cw, int& ch) const override { cw = w, ch = h; }
  void PointerPos(int& x, int& y) const override { x = px, y = py; }
  void Capture() override { captured = true; }
  void ReleaseCapture() override { captured = false; }
  void ShowHandCursor() override { ++handCursors; }
  void StartTimer(int id, int ms) override { timers[id] = Timer{ms, now + ms}; }
  void StopTimer(int id) override { timers.erase(id); }
  void Invalidate() override { ++invalidates; }
  void RepaintNow() override { ++repaints; }

  // Runs the clock forward one millisecond at a time, firing due timers as a message loop would.
  void Advance(long ms) {
    for (long end = now + ms; now < end;) {
      ++now;
      for (auto& [id, t] : std::map<int, Timer>(timers)) {
        auto it = timers.find(id);
        if (it == timers.end() || it->second.due != now) continue;
        it->second.due += it->second.period;
        core->OnTimer(id);
      }
    }
  }
};

struct Bar {
  FakeScrollObj obj;
  FakeHost host;
  ScrollBarCore core;
  explicit Bar(ScrollType type, int w, int h, int max, double ratio = 0.5, int page = 10)
      : core(type, host) {
    host.w = w;
    host.h = h;
    host.core = &core;
    obj.max = max;
    obj.ratio = ratio;
    obj.page = page;
    core.m_pScrollObj = &obj;
  }
};

TEST(ScrollGeometry, HorizontalAndVerticalMeasures) {
  // Horizontal: track 200 - 34 = 166, L = 83, span 83, 4.15 px per unit.
  ScrollGeometry h = ComputeScrollGeometry(kScrollHorizontal, 200, 17, 17, 17, 20, 0.5, 10);
  EXPECT_DOUBLE_EQ(h.thumbLength, 83.0);
  EXPECT_DOUBLE_EQ(h.trackSpan, 83.0);
  EXPECT_DOUBLE_EQ(h.pixelsPerUnit, 4.15);
  EXPECT_EQ(h.thumbStart, 17 + 41);
  EXPECT_EQ(h.thumbEnd, 17 + 41 + 83);
  EXPECT_EQ(h.parts[kPartArrow1], (SkinRect{0, 0, 17, 17}));
  EXPECT_EQ(h.parts[kPartArrow2], (SkinRect{183, 0, 200, 17}));
  EXPECT_EQ(h.parts[kPartThumb], (SkinRect{58, 0, 141, 17}));
  EXPECT_EQ(h.parts[kPartTrackBack], (SkinRect{17, 0, 58, 17}));
  EXPECT_EQ(h.parts[kPartTrackForward], (SkinRect{141, 0, 183, 17}));

  // Vertical: L from H - 3b = 149 -> 74.5 (not truncated in the span), span (200 - 34) - 74.5 + 1.
  ScrollGeometry v = ComputeScrollGeometry(kScrollVertical, 17, 200, 17, 17, 10, 0.5, 2);
  EXPECT_DOUBLE_EQ(v.thumbLength, 74.5);
  EXPECT_DOUBLE_EQ(v.trackSpan, 92.5);
  EXPECT_DOUBLE_EQ(v.pixelsPerUnit, 9.25);
  EXPECT_EQ(v.thumbStart, 17 + 18);
  EXPECT_EQ(v.thumbEnd, 35 + 74);
  EXPECT_EQ(v.parts[kPartArrow2], (SkinRect{0, 183, 17, 200}));
  EXPECT_EQ(v.parts[kPartTrackForward], (SkinRect{0, 109, 17, 183}));
}

TEST(ScrollGeometry, MinimumThumbAndFullTravel) {
  // A tiny share keeps the thumb at 16 pixels; the position still spans 0 .. max.
  for (ScrollType type : {kScrollHorizontal, kScrollVertical}) {
    const int w = type == kScrollHorizontal ? 300 : 17, h = type == kScrollHorizontal ? 17 : 300;
    ScrollGeometry first = ComputeScrollGeometry(type, w, h, 17, 17, 1000, 0.001, 0);
    ScrollGeometry last = ComputeScrollGeometry(type, w, h, 17, 17, 1000, 0.001, 1000);
    EXPECT_DOUBLE_EQ(first.thumbLength, 16.0);
    EXPECT_EQ(first.thumbEnd - first.thumbStart, 16);
    EXPECT_EQ(first.thumbStart, 17);
    EXPECT_GT(last.thumbStart, first.thumbStart + 200);
  }
}

TEST(ScrollGeometry, HorizontalThumbEndsAtRightArrowAtLargestPosition) {
  // Exact arithmetic: track 200, L 50, span 150, 5 px per unit.
  ScrollGeometry g = ComputeScrollGeometry(kScrollHorizontal, 234, 17, 17, 17, 30, 0.25, 30);
  EXPECT_EQ(g.thumbEnd, 234 - 17);
  EXPECT_EQ(g.parts[kPartTrackForward].right - g.parts[kPartTrackForward].left, 0);
  // Over many sizes the end stays at W - a, give or take the one pixel double rounding may cost.
  for (int w = 60; w < 900; w += 37) {
    for (int max : {1, 3, 7, 50, 999}) {
      for (double ratio : {0.01, 0.3, 0.77, 0.99}) {
        ScrollGeometry e = ComputeScrollGeometry(kScrollHorizontal, w, 17, 17, 17, max, ratio, max);
        EXPECT_GE(e.thumbEnd, w - 17 - 1) << w << " " << max << " " << ratio;
        EXPECT_LE(e.thumbEnd, w - 17) << w << " " << max << " " << ratio;
      }
    }
  }
}

TEST(ScrollGeometry, NonFiniteShareKeepsMinimumThumb) {
  for (double ratio :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    ScrollGeometry g = ComputeScrollGeometry(kScrollVertical, 17, 200, 17, 17, 5, ratio, 5);
    EXPECT_DOUBLE_EQ(g.thumbLength, 16.0);
  }
}

TEST(ScrollHitTest, StrictOnEverySide) {
  // Horizontal bar 200 x 17 at position 0: the thumb touches the left arrow, so the track part
  // before it is empty.
  ScrollGeometry g = ComputeScrollGeometry(kScrollHorizontal, 200, 17, 17, 17, 20, 0.5, 0);
  ASSERT_EQ(g.thumbStart, 17);
  struct Case {
    int x, y, part;
  } cases[] = {
      {0, 8, kPartNone},     {1, 8, kPartArrow1},         {16, 8, kPartArrow1},
      {17, 8, kPartNone},    {18, 8, kPartThumb},         {99, 8, kPartThumb},
      {100, 8, kPartNone},   {101, 8, kPartTrackForward}, {1, 0, kPartNone},
      {1, 16, kPartArrow1},  {1, 17, kPartNone},          {183, 8, kPartNone},
      {184, 8, kPartArrow2}, {199, 8, kPartArrow2},       {200, 8, kPartNone},
      {-5, 8, kPartNone},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HitTestScrollPart(g, c.x, c.y), c.part) << c.x << "," << c.y;

  ScrollGeometry v = ComputeScrollGeometry(kScrollVertical, 17, 200, 17, 17, 10, 0.5, 0);
  EXPECT_EQ(HitTestScrollPart(v, 8, 17), kPartNone);
  EXPECT_EQ(HitTestScrollPart(v, 8, 18), kPartThumb);
  EXPECT_EQ(HitTestScrollPart(v, 0, 50), kPartNone);
  EXPECT_EQ(HitTestScrollPart(v, 8, 150), kPartTrackForward);
  EXPECT_EQ(HitTestScrollPart(v, 8, 190), kPartArrow2);
}

TEST(ScrollPosition, ClampAndCodes) {
  struct Clamp {
    int v, max, expected;
  } clamps[] = {{-1, 10, 0}, {0, 10, 0}, {5, 10, 5}, {11, 10, 10},
                {3, 0, 0},   {3, -4, 0}, {-7, -4, 0}};
  for (const Clamp& c : clamps)
    EXPECT_EQ(ClampScrollPos(c.v, c.max), c.expected) << c.v << "/" << c.max;

  // Codes reported per operation, horizontal then vertical.
  struct Op {
    void (*run)(ScrollBarCore&);
    int codeH, codeV;
  } ops[] = {
      {[](ScrollBarCore& c) { c.LineBack(); }, 0, 2},
      {[](ScrollBarCore& c) { c.LineForward(); }, 1, 3},
      {[](ScrollBarCore& c) { c.PageBack(); }, 1, 2},
      {[](ScrollBarCore& c) { c.PageForward(); }, 1, 2},
      {[](ScrollBarCore& c) { c.ScrollBy(-2); }, 1, 3},
  };
  for (ScrollType type : {kScrollHorizontal, kScrollVertical}) {
    for (const Op& op : ops) {
      Bar bar(type, 200, 200, 100, 0.5, 10);
      bar.core.m_nPos = 50;
      op.run(bar.core);
      ASSERT_EQ(bar.obj.codes.size(), 1u);
      EXPECT_EQ(bar.obj.codes[0], type == kScrollHorizontal ? op.codeH : op.codeV);
      EXPECT_EQ(bar.host.invalidates, 1);
    }
  }
}

TEST(ScrollPosition, OnlyChangesAreReported) {
  Bar bar(kScrollVertical, 17, 200, 12, 0.5, 10);
  bar.core.PageForward();
  EXPECT_EQ(bar.core.m_nPos, 10);
  bar.core.PageForward();
  EXPECT_EQ(bar.core.m_nPos, 12);
  bar.core.LineForward();  // at the largest position: nothing changes, nothing is reported
  EXPECT_EQ(bar.obj.codes, (std::vector<int>{2, 2}));
  EXPECT_EQ(bar.host.invalidates, 2);
  bar.core.ScrollBy(0);
  EXPECT_EQ(bar.host.repaints, 0);
  // The maximum shrinks (rows deleted): ScrollBy(0) pulls the position back and repaints at once.
  bar.obj.max = 4;
  bar.core.ScrollBy(0);
  EXPECT_EQ(bar.core.m_nPos, 4);
  EXPECT_EQ(bar.host.repaints, 1);
  bar.core.ScrollBy(-100);
  EXPECT_EQ(bar.core.m_nPos, 0);
  bar.core.ScrollBy(2147483647);  // no wrap-around past int's range
  EXPECT_EQ(bar.core.m_nPos, 4);
}

TEST(ScrollPosition, NothingToScroll) {
  // max = 0: no arrow, track or thumb action moves anything, reports anything or shows the hand.
  Bar bar(kScrollHorizontal, 200, 17, 0, 0.5, 10);
  for (int x : {8, 30, 60, 150, 190}) {
    bar.core.OnLButtonDown(x, 8);
    bar.core.OnMouseMove(x + 40, 8);
    bar.host.Advance(400);
    bar.core.OnLButtonUp();
  }
  EXPECT_EQ(bar.core.m_nPos, 0);
  EXPECT_TRUE(bar.obj.codes.empty());
  EXPECT_EQ(bar.host.handCursors, 0);
  // Without an object at all the bar behaves the same.
  bar.core.m_pScrollObj = nullptr;
  bar.core.LineForward();
  bar.core.OnLButtonDown(40, 8);
  bar.core.OnMouseMove(140, 8);
  EXPECT_EQ(bar.core.m_nPos, 0);
}

TEST(ScrollPointer, ArrowHoldRepeatsAfterDelayWhereverThePointerIs) {
  Bar bar(kScrollHorizontal, 200, 17, 100);
  bar.core.OnLButtonDown(190, 8);
  EXPECT_TRUE(bar.host.captured);
  EXPECT_EQ(bar.host.handCursors, 1);
  EXPECT_EQ(bar.core.m_nPos, 1);         // one step at the press
  bar.host.px = 500, bar.host.py = 300;  // far off the bar: arrow repeats do not care
  bar.host.Advance(249);
  EXPECT_EQ(bar.core.m_nPos, 1);
  bar.host.Advance(1);  // the delay ends: repeat timer armed, no step yet
  EXPECT_EQ(bar.core.m_nPos, 1);
  EXPECT_FALSE(bar.host.timers.count(kDelayTimerId));
  EXPECT_TRUE(bar.host.timers.count(kRepeatTimerId));
  bar.host.Advance(49);
  EXPECT_EQ(bar.core.m_nPos, 1);
  bar.host.Advance(1);
  EXPECT_EQ(bar.core.m_nPos, 2);
  bar.host.Advance(200);
  EXPECT_EQ(bar.core.m_nPos, 6);
  bar.core.OnLButtonUp();
  EXPECT_FALSE(bar.host.captured);
  bar.host.Advance(50);  // the next tick finds the button up and stops the repeat
  EXPECT_EQ(bar.core.m_nPos, 6);
  EXPECT_TRUE(bar.host.timers.empty());
  // The left arrow repeats backwards the same way.
  bar.core.OnLButtonDown(5, 8);
  bar.host.Advance(250 + 100);
  bar.core.OnLButtonUp();
  EXPECT_EQ(bar.core.m_nPos, 3);
}

TEST(ScrollPointer, ReleaseBeforeDelayGivesOneStep) {
  Bar bar(kScrollVertical, 17, 200, 100);
  bar.core.OnLButtonDown(8, 190);
  bar.host.Advance(100);
  bar.core.OnLButtonUp();
  bar.host.Advance(1000);
  EXPECT_EQ(bar.core.m_nPos, 1);
  EXPECT_TRUE(bar.host.timers.empty());
}

TEST(ScrollPointer, TrackRepeatStopsWhenThumbReachesPointer) {
  // Vertical 17 x 400, 100 units, a page of 10: holding the track below the thumb pages down until
  // the thumb is under the pointer.
  Bar bar(kScrollVertical, 17, 400, 100, 0.2, 10);
  const int y = 300;
  bar.host.px = 8, bar.host.py = y;
  ASSERT_EQ(bar.core.HitTest(8, y), kPartTrackForward);
  bar.core.OnLButtonDown(8, y);
  EXPECT_EQ(bar.core.m_nPos, 10);
  bar.host.Advance(2000);
  EXPECT_TRUE(bar.core.m_bPressing);
  EXPECT_FALSE(bar.host.timers.count(kRepeatTimerId));  // stopped by itself, button still down
  EXPECT_EQ(bar.core.HitTest(8, y), kPartThumb);
  const int stoppedAt = bar.core.m_nPos;
  EXPECT_LT(stoppedAt, 100);
  // One page less and the thumb would not yet cover the pointer.
  bar.core.m_nPos = stoppedAt - 10;
  EXPECT_EQ(bar.core.HitTest(8, y), kPartTrackForward);
  bar.core.m_nPos = stoppedAt;
  bar.core.OnLButtonUp();

  // The track above the thumb, from the bottom.
  bar.core.m_nPos = 100;
  bar.host.py = 60;
  bar.core.OnLButtonDown(8, 60);
  bar.host.Advance(2000);
  EXPECT_EQ(bar.core.HitTest(8, 60), kPartThumb);
  EXPECT_GT(bar.core.m_nPos, 0);
}

TEST(ScrollPointer, ThumbDragAddsUpPartialStepsAndReanchors) {
  // 5 pixels per unit: track 200, L 50, span 150, max 30.
  Bar bar(kScrollHorizontal, 234, 17, 30, 0.25);
  ASSERT_DOUBLE_EQ(bar.core.Geometry().pixelsPerUnit, 5.0);
  bar.core.OnLButtonDown(40, 8);
  EXPECT_EQ(bar.core.m_nPressed, kPartThumb);
  EXPECT_EQ(bar.core.m_nDragLast, 40);
  EXPECT_TRUE(bar.host.timers.empty());  // no repeat for the thumb
  bar.core.OnMouseMove(43, 8);
  EXPECT_EQ(bar.core.m_nPos, 0);
  EXPECT_EQ(bar.core.m_nDragLast, 40);
  bar.core.OnMouseMove(46, 30);  // off the bar across: dragging goes on
  EXPECT_EQ(bar.core.m_nPos, 1);
  EXPECT_EQ(bar.core.m_nDragLast, 46);
  EXPECT_EQ(bar.host.repaints, 1);
  bar.core.OnMouseMove(43, 8);  // 3 back: less than a unit
  EXPECT_EQ(bar.core.m_nPos, 1);
  bar.core.OnMouseMove(96, 8);  // 50 on: ten units
  EXPECT_EQ(bar.core.m_nPos, 11);
  bar.core.OnMouseMove(2000, 8);  // far past the end: clamped, re-anchored at the pointer
  EXPECT_EQ(bar.core.m_nPos, 30);
  EXPECT_EQ(bar.core.m_nDragLast, 2000);
  bar.core.OnLButtonUp();
  bar.core.OnMouseMove(0, 8);  // no longer dragging
  EXPECT_EQ(bar.core.m_nPos, 30);
  EXPECT_EQ(bar.core.m_nPressed, kPartNone);
}

TEST(ScrollPointer, PressOnNoPartOnlyCaptures) {
  Bar bar(kScrollHorizontal, 200, 17, 50);
  bar.core.OnLButtonDown(17, 8);  // the border between the arrow and the thumb
  EXPECT_TRUE(bar.host.captured);
  EXPECT_TRUE(bar.core.m_bPressing);
  EXPECT_EQ(bar.core.m_nPressed, kPartNone);
  EXPECT_EQ(bar.host.handCursors, 0);
  EXPECT_TRUE(bar.host.timers.empty());
  EXPECT_TRUE(bar.obj.codes.empty());
  bar.core.OnLButtonUp();
  EXPECT_FALSE(bar.core.m_bPressing);
  EXPECT_FALSE(bar.host.captured);
}

}  // namespace
}  // namespace skin
