// The skinned report list's decisions, without a window: the scroll arithmetic it answers its two
// bars with (vel_IScrollObj), the bookkeeping that brings the view in line with a bar, the rules
// that show and hide the bars and make room for them, and which rows and pieces of rows a paint
// draws. vel_SkinList answers the ListView questions from its Qt view; tests answer them from a
// fake list model.
#pragma once

#include <vector>

#include "quillon/skin/SkinTypes.h"
#include "quillon/skin/vel_IScrollObj.h"

namespace skin {

// What the list's arithmetic and painting ask of the view. All coordinates are the list's client
// coordinates (the header band at the top included).
class ListView {
 public:
  // Columns, counted from the header object's window (0 without one).
  virtual int ColumnCount() const = 0;
  virtual int ColumnWidth(int column) const = 0;
  virtual int ClientWidth() const = 0;
  virtual int ClientHeight() const = 0;
  virtual int HeaderClientHeight() const = 0;
  virtual int ItemCount() const = 0;
  // Height of item 0's bounding rectangle; only asked while there is an item.
  virtual int FirstRowHeight() const = 0;
  // Position of the skinned bar (0 horizontal, 1 vertical).
  virtual int BarPosition(int bar) const = 0;
  // Asks the view to scroll by a pixel amount; the view decides how far it really moves.
  virtual void ScrollView(int dx, int dy) = 0;
  // The list repaints: later with erase, or at once.
  virtual void InvalidateList() = 0;
  virtual void RepaintListNow() = 0;

  // Rows, for painting.
  virtual int TopIndex() const = 0;
  virtual int RowsPerPage() const = 0;  // fully visible rows
  virtual bool IsSelected(int row) const = 0;
  virtual SkinRect RowBounds(int row) const = 0;
  virtual SkinRect IconRect(int row) const = 0;
  virtual SkinRect LabelRect(int row, int column) const = 0;
  virtual bool HasSmallImageList() const = 0;

 protected:
  ~ListView() = default;
};

// The measures of the scroll arithmetic, in pixels.
struct ListMeasures {
  int totalWidth = 0;     // TW
  int visibleWidth = 0;   // VW
  int rowHeight = 0;      // RH
  int contentHeight = 0;  // CH
  int visibleHeight = 0;  // VH
};

// Quotient rounded up when the remainder is positive (and left alone otherwise).
int DivideRoundUp(int numerator, int denominator);

// The list's answer to its bars, and its scroll bookkeeping. Members keep the list's names.
class ListScroll : public vel_IScrollObj {
 public:
  explicit ListScroll(ListView& view) : m_view(view) {}

  // TW, VW, RH, CH and VH as of now. Measures the row height once, on the first call that finds
  // an item; it is never measured again.
  ListMeasures Measure();

  int GetScrollMax(int bar) override;
  int GetScrollPage(int bar) override;
  double GetScrollRatio(int bar) override;
  // Codes 0 and 1 bring the view in line with the horizontal bar, 2 and 3 with the vertical one;
  // other codes do nothing. The list then repaints at once. Returns 0.
  int OnScrollPosChanged(int code) override;
  int ReservedQuery(int /*bar*/) override { return 0; }

  // Scroll the view so that it has been asked to move by bar position x step pixels in all.
  void SyncHorizontal();
  void SyncVertical();

  int m_nHStep = 5;
  int m_nHOffset = 0;
  int m_nRowHeight = 0;
  int m_nVOffset = 0;

 private:
  ListView& m_view;
};

// Bar visibility rules. What the list does to its window and its bars after a change.
struct BarUpdate {
  enum class Show { Unchanged, Show, Hide };
  Show show = Show::Unchanged;
  int listWidthChange = 0;       // pixels added to the list's width (negative: narrower)
  bool setVScrollShown = false;  // new value of m_bVScrollShown (valid when changeVScrollShown)
  bool changeVScrollShown = false;
  bool rescroll = false;  // ScrollBy(0) on the bar and repaint it at once
  bool invalidateList = false;
  bool invalidateOtherBar = false;
};

// Horizontal bar, after InitSkin and after a column was resized.
BarUpdate DecideHorizontalBar(bool noHScroll, bool barExists, int scrollMax);
// Vertical bar, after InitSkin, after rows came or went while the list is visible, when shown.
// The list gets barSize - 1 pixels narrower when the bar appears and as much wider when it goes.
BarUpdate DecideVerticalBar(bool noVScroll, bool barExists, int scrollMax, bool vScrollShown,
                            int barSize);

// The list's rectangle after InitSkin made room for the bars: barSize narrower and lower.
SkinRect FitListForBars(const SkinRect& listWindow, int barSize);

// Where the bars go beside the list window (L, T, R, B in the parent's client coordinates): the
// vertical bar to the right and reaching below the list, the horizontal bar below it.
struct BarPlacement {
  SkinRect vertical;    // x = R, y = T, barSize wide, (B - T) + barSize high
  SkinRect horizontal;  // x = L, y = B, (R - L) + 1 wide, barSize high
};
BarPlacement PlaceBars(const SkinRect& listWindow, int barSize);

// One drawing step of a row paint, in the order they are carried out.
struct RowPaintOp {
  enum class Kind {
    SelectionFill,  // fill `rect` with the selection colour
    DottedLine,     // horizontal dotted line from (rect.left, rect.top) to rect.right, exclusive
    Image,          // the row's image, transparent, top-left at (rect.left, rect.top)
    Text,           // the text of (row, column), single line, vertically centred, left-aligned,
                    // ellipsis at the end, clipped to `rect`
  };
  Kind kind;
  int row = 0;
  int column = 0;
  SkinRect rect;
  bool operator==(const RowPaintOp&) const = default;
};

// Rows from the top visible index up to, not including, the smaller of the item count and top
// index + rows per page.
struct RowRange {
  int first = 0;
  int end = 0;
};
RowRange VisibleRows(int topIndex, int rowsPerPage, int itemCount);

// Pixels the selection fill and its dotted lines reach past the row's bounding rectangle, and how
// far each cell's text starts right of its label rectangle.
constexpr int kSelectionOverhang = 1000;
constexpr int kRowTextIndent = 3;

// Appends the drawing steps of the visible rows to `ops` (cleared first), every column of the
// header for each row. Only the visible rows
// are asked about, so the cost follows the window's height, not the item count.
void PlanRows(const ListView& view, std::vector<RowPaintOp>& ops);

// A header item: the separator at its right edge, and the title's rectangle 4 pixels lower
// (centred horizontally, not vertically, by the painter).
constexpr int kHeaderTitleDrop = 4;
struct HeaderItemPlan {
  int lineX = 0;  // vertical separator from (lineX, top) to (lineX, bottom), bottom exclusive
  int lineTop = 0;
  int lineBottom = 0;
  SkinRect title;
};
HeaderItemPlan PlanHeaderItem(const SkinRect& itemRect);

// Keys of the list (the platform's virtual-key codes).
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_UP = 0x26;
constexpr int VK_DOWN = 0x28;
constexpr int VK_DELETE = 0x2E;

// The row a navigation key moves the selection to from `current` (-1: none yet) in a list of
// `count` rows showing `page` rows: Up and Down one row, Page keys one page less one row (the
// edge row stays in view, as list views page), Home and End the first and last row, always
// clamped to the list. With no current row, every key starts at the first row (End at the last).
// -1 for an empty list or another key.
int NextRowForKey(int vk, int current, int count, int page);

}  // namespace skin
