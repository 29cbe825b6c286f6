// The interface between a scrollable object and the skinned scroll bars beside it. A bar knows its
// object only through these five operations: it asks for the largest position, a page and the
// visible share, and reports each change of its position. `bar` selects the bar asking:
// 0 horizontal, 1 vertical. Platform-free: the bar logic and its tests use it without Qt.
#pragma once

// The codes OnScrollPosChanged receives: the bar's axis, and within it the kind of move.
enum ScrollReport : int {
  kReportHorizontalLineBack = 0,  // horizontal bar: one line back
  kReportHorizontal = 1,          // horizontal bar: any other move
  kReportVertical = 2,            // vertical bar: a line back or a page either way
  kReportVerticalForward = 3,     // vertical bar: a line forward, or a ScrollBy move (a drag)
};
constexpr bool IsHorizontalReport(int code) {
  return code == kReportHorizontalLineBack || code == kReportHorizontal;
}
constexpr bool IsVerticalReport(int code) {
  return code == kReportVertical || code == kReportVerticalForward;
}

class vel_IScrollObj {
 public:
  // Largest position of that bar; 0 or less means there is nothing to scroll.
  virtual int GetScrollMax(int bar) = 0;
  // One page in scroll units.
  virtual int GetScrollPage(int bar) = 0;
  // Share of the content that is visible (visible / total).
  virtual double GetScrollRatio(int bar) = 0;
  // A bar's position has changed (a ScrollReport code). The result is ignored by every bar.
  virtual int OnScrollPosChanged(int code) = 0;
  // No bar calls it; kept for the interface's fixed layout.
  virtual int ReservedQuery(int bar) = 0;

 protected:
  // Objects are never deleted through the interface: the owner of the object deletes it.
  ~vel_IScrollObj() = default;
};
