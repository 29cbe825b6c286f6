// The interface between a scrollable object and the skinned scroll bars beside it. A bar knows its
// object only through these five operations: it asks for the largest position, a page and the
// visible share, and reports each change of its position. `bar` selects the bar asking:
// 0 horizontal, 1 vertical. Platform-free: the bar logic and its tests use it without Qt.
#pragma once

class vel_IScrollObj {
 public:
  // Largest position of that bar; 0 or less means there is nothing to scroll.
  virtual int GetScrollMax(int bar) = 0;
  // One page in scroll units.
  virtual int GetScrollPage(int bar) = 0;
  // Share of the content that is visible (visible / total).
  virtual double GetScrollRatio(int bar) = 0;
  // A bar's position has changed. Codes 0 and 1 come from a horizontal bar, 2 and 3 from a
  // vertical one. The result is ignored by every bar.
  virtual int OnScrollPosChanged(int code) = 0;
  // No bar calls it; kept for the interface's fixed layout.
  virtual int ReservedQuery(int bar) = 0;

 protected:
  // Objects are never deleted through the interface: the owner of the object deletes it.
  ~vel_IScrollObj() = default;
};
