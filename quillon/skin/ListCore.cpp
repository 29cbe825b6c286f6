// The skinned report list's decisions without a window; see ListCore.h.
#include "quillon/skin/ListCore.h"

#include <algorithm>

namespace skin {

// A positive remainder adds one and a negative quotient keeps C++'s truncation toward zero: 101 /
// 5 gives 21, -7 / 5 stays -1. A zero denominator yields 0, so a zero step leaves the bar with
// nothing to scroll.
int DivideRoundUp(int numerator, int denominator) {
  if (denominator == 0) return 0;
  const int q = numerator / denominator;
  return numerator % denominator > 0 ? q + 1 : q;
}

ListMeasures ListScroll::Measure() {
  ListMeasures m;
  const int columns = m_view.ColumnCount();
  for (int c = 0; c < columns; ++c) m.totalWidth += m_view.ColumnWidth(c);
  // The visible width keeps at least 12 pixels, however narrow the client.
  m.visibleWidth = std::min(m.totalWidth, std::max(m_view.ClientWidth() - 12, 12));

  const int items = m_view.ItemCount();
  const int firstRow = items > 0 ? m_view.FirstRowHeight() : 0;
  // SyncVertical multiplies bar positions by this height, so fixing it keeps the step and
  // m_nVOffset consistent with each other.
  if (m_nRowHeight == 0 && items > 0) m_nRowHeight = firstRow;  // measured once, never again
  m.rowHeight = m_nRowHeight;
  m.contentHeight = items * firstRow;
  const int header = m_view.HeaderClientHeight();
  // The outer min keeps the visible height from exceeding the content, so GetScrollMax never sees
  // a negative difference here. With a 200-pixel client, a 20-pixel header and 30 rows of 18,
  // content is 540 and visible 180, giving a maximum of 20 and a page of 10.
  m.visibleHeight = std::min(m.contentHeight, std::max(m_view.ClientHeight() - header, header));
  return m;
}

int ListScroll::GetScrollMax(int bar) {
  const ListMeasures m = Measure();
  if (bar == 0) return DivideRoundUp(m.totalWidth - m.visibleWidth, m_nHStep);
  // The height is still 0 while no item has ever been measured; the list then reports nothing to
  // scroll.
  if (m.rowHeight <= 0) return 0;
  return DivideRoundUp(m.contentHeight - m.visibleHeight, m.rowHeight);
}

int ListScroll::GetScrollPage(int bar) {
  const ListMeasures m = Measure();
  if (bar == 0) return m_nHStep > 0 ? m.visibleWidth / m_nHStep : 0;
  // Rounds down, so a partly visible row does not count towards the page.
  return m.rowHeight > 0 ? m.visibleHeight / m.rowHeight : 0;
}

double ListScroll::GetScrollRatio(int bar) {
  const ListMeasures m = Measure();
  const int visible = bar == 0 ? m.visibleWidth : m.visibleHeight;
  const int total = bar == 0 ? m.totalWidth : m.contentHeight;
  // Bars ask only while they show, when the totals are positive; an empty list shows everything.
  if (total <= 0) return 1.0;
  return static_cast<double>(visible) / total;
}

int ListScroll::OnScrollPosChanged(int code) {
  if (IsHorizontalReport(code))
    SyncHorizontal();
  else if (IsVerticalReport(code))
    SyncVertical();
  m_view.RepaintListNow();
  return 0;
}

void ListScroll::SyncHorizontal() {
  // The target offset minus what was already requested: position 7 at step 5 with offset 20 asks
  // for 15 more pixels. Repeating the call at the same position asks for 0.
  const int dx = m_view.BarPosition(0) * m_nHStep - m_nHOffset;
  m_view.ScrollView(dx, 0);
  m_nHOffset += dx;
  m_view.InvalidateList();
}

void ListScroll::SyncVertical() {
  const int dy = m_view.BarPosition(1) * m_nRowHeight - m_nVOffset;
  m_view.ScrollView(0, dy);
  m_nVOffset += dy;
  m_view.InvalidateList();
}

BarUpdate DecideHorizontalBar(bool noHScroll, bool barExists, int scrollMax) {
  BarUpdate u;
  if (noHScroll || !barExists) return u;
  if (scrollMax > 0) {
    u.show = BarUpdate::Show::Show;
    // ScrollBy(0) clamps the position to the current maximum, so a bar at 40 whose maximum fell to
    // 25 moves to 25 and reports it.
    u.rescroll = true;
  } else {
    u.show = BarUpdate::Show::Hide;
  }
  return u;
}

BarUpdate DecideVerticalBar(bool noVScroll, bool barExists, int scrollMax, bool vScrollShown,
                            int barSize) {
  BarUpdate u;
  if (noVScroll || !barExists) return u;
  if (scrollMax > 0) {
    // The width changes only on a transition; otherwise repeated calls would keep narrowing the
    // list. For a bar size of 17 it loses 16 pixels here and regains 16 on hiding.
    if (!vScrollShown) {
      u.listWidthChange = -(barSize - 1);
      u.changeVScrollShown = true;
      u.setVScrollShown = true;
      u.invalidateOtherBar = true;
    }
    u.show = BarUpdate::Show::Show;
    u.rescroll = true;
  } else {
    if (vScrollShown) {
      u.listWidthChange = barSize - 1;
      u.changeVScrollShown = true;
      u.setVScrollShown = false;
      u.invalidateList = true;
      u.invalidateOtherBar = true;
    }
    u.show = BarUpdate::Show::Hide;
  }
  return u;
}

SkinRect FitListForBars(const SkinRect& w, int barSize) {
  return SkinRect{w.left, w.top, w.right - barSize, w.bottom - barSize};
}

// Expects the rectangle already shrunk by FitListForBars. A 300 x 200 list at the origin with bar
// size 17 becomes 283 x 183; the vertical bar then spans x 283 to 300, the horizontal one x 0 to
// 284, overlapping by one pixel.
BarPlacement PlaceBars(const SkinRect& w, int barSize) {
  BarPlacement p;
  p.vertical = SkinRect{w.right, w.top, w.right + barSize, w.bottom + barSize};
  p.horizontal = SkinRect{w.left, w.bottom, w.right + 1, w.bottom + barSize};
  return p;
}

RowRange VisibleRows(int topIndex, int rowsPerPage, int itemCount) {
  const int first = std::max(topIndex, 0);
  // The sum is taken in 64 bits so that a large top index plus the page cannot overflow int.
  const long long end = std::min<long long>(itemCount, static_cast<long long>(first) + rowsPerPage);
  // An end below the first row is raised to it, giving an empty range, as with an empty list.
  return RowRange{first, static_cast<int>(std::max<long long>(end, first))};
}

void PlanRows(const ListView& view, std::vector<RowPaintOp>& ops) {
  ops.clear();
  const int columnCount = view.ColumnCount();
  const RowRange rows = VisibleRows(view.TopIndex(), view.RowsPerPage(), view.ItemCount());
  const bool images = view.HasSmallImageList();
  for (int row = rows.first; row < rows.end; ++row) {
    if (view.IsSelected(row)) {
      const SkinRect b = view.RowBounds(row);
      const int right = b.right + kSelectionOverhang;
      ops.push_back({RowPaintOp::Kind::SelectionFill, row, 0, {b.left, b.top, right, b.bottom}});
      ops.push_back({RowPaintOp::Kind::DottedLine, row, 0, {b.left, b.top, right, b.top + 1}});
      // The lower line lies on the first pixel row of the next row.
      ops.push_back(
          {RowPaintOp::Kind::DottedLine, row, 0, {b.left, b.bottom, right, b.bottom + 1}});
    }
    for (int c = 0; c < columnCount; ++c) {
      if (images && c == 0) {
        const SkinRect icon = view.IconRect(row);
        ops.push_back({RowPaintOp::Kind::Image, row, 0, icon});
      }
      SkinRect label = view.LabelRect(row, c);
      label.left += kRowTextIndent;
      ops.push_back({RowPaintOp::Kind::Text, row, c, label});
    }
  }
}

HeaderItemPlan PlanHeaderItem(const SkinRect& r) {
  HeaderItemPlan p;
  p.lineX = r.right;
  p.lineTop = r.top;
  p.lineBottom = r.bottom;
  // Top and bottom shift together, so the title keeps the item's height: 0 to 20 becomes 4 to 24.
  p.title = SkinRect{r.left, r.top + kHeaderTitleDrop, r.right, r.bottom + kHeaderTitleDrop};
  return p;
}

int NextRowForKey(int vk, int current, int count, int page) {
  if (count <= 0) return -1;
  const int last = count - 1;
  const int step = std::max(page - 1, 1);
  int target = 0;
  switch (vk) {
    case VK_UP: target = current - 1; break;
    case VK_DOWN: target = current + 1; break;
    case VK_PRIOR: target = current - step; break;
    case VK_NEXT: target = current + step; break;
    case VK_HOME: return 0;
    case VK_END: return last;
    default: return -1;
  }
  if (current < 0) return 0;
  return std::clamp(target, 0, last);
}

}  // namespace skin
