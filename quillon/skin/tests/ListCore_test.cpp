// The list's scroll arithmetic, bar rules and row-painting decisions against a fake list model.
#include "quillon/skin/ListCore.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "quillon/skin/ScrollBarCore.h"

namespace skin {
namespace {

// A report list as the arithmetic sees it: columns, a client area under a header band, rows of
// one height. Counts the rows it is asked about so tests can see what a paint touches.
class FakeList : public ListView {
 public:
  std::vector<int> columns;
  int clientW = 675, clientH = 269, headerH = 24;
  int items = 0, rowH = 20, topIndex = 0;
  bool imageList = false;
  std::set<int> selected;
  const ScrollBarCore* bars[2] = {nullptr, nullptr};
  struct Scroll {
    int dx, dy;
    bool operator==(const Scroll&) const = default;
  };
  std::vector<Scroll> scrolls;
  int invalidates = 0, repaints = 0;
  mutable int rowQueries = 0;
  mutable int lowestRowAsked = 1 << 30, highestRowAsked = -1;

  int ColumnCount() const override { return static_cast<int>(columns.size()); }
  int ColumnWidth(int c) const override { return columns[c]; }
  int ClientWidth() const override { return clientW; }
  int ClientHeight() const override { return clientH; }
  int HeaderClientHeight() const override { return headerH; }
  int ItemCount() const override { return items; }
  int FirstRowHeight() const override { return rowH; }
  int BarPosition(int bar) const override { return bars[bar] ? bars[bar]->m_nPos : 0; }
  void ScrollView(int dx, int dy) override { scrolls.push_back({dx, dy}); }
  void InvalidateList() override { ++invalidates; }
  void RepaintListNow() override { ++repaints; }
  int TopIndex() const override { return topIndex; }
  int RowsPerPage() const override { return (clientH - headerH) / rowH; }
  bool IsSelected(int row) const override {
    Touch(row);
    return selected.count(row) > 0;
  }
  SkinRect RowBounds(int row) const override {
    Touch(row);
    const int top = headerH + (row - topIndex) * rowH;
    return SkinRect{0, top, TotalWidth(), top + rowH};
  }
  SkinRect IconRect(int row) const override {
    SkinRect b = RowBounds(row);
    return SkinRect{b.left, b.top, b.left + 16, b.bottom};
  }
  SkinRect LabelRect(int row, int column) const override {
    SkinRect b = RowBounds(row);
    int left = 0;
    for (int c = 0; c < column; ++c) left += columns[c];
    const int iconW = imageList && column == 0 ? 16 : 0;
    return SkinRect{left + iconW, b.top, left + columns[column], b.bottom};
  }
  bool HasSmallImageList() const override { return imageList; }

 private:
  int TotalWidth() const {
    int tw = 0;
    for (int w : columns) tw += w;
    return tw;
  }
  void Touch(int row) const {
    ++rowQueries;
    lowestRowAsked = std::min(lowestRowAsked, row);
    highestRowAsked = std::max(highestRowAsked, row);
  }
};

TEST(ListCore, DivideRoundUp) {
  struct Case {
    int n, d, q;
  } cases[] = {{0, 5, 0}, {4, 5, 1}, {5, 5, 1}, {6, 5, 2}, {112, 5, 23}, {-3, 5, 0}, {7, 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(DivideRoundUp(c.n, c.d), c.q) << c.n << "/" << c.d;
}

TEST(ListCore, MeasuresAndScrollAnswers) {
  struct Case {
    const char* what;
    std::vector<int> columns;
    int clientW, clientH, headerH, items, rowH;
    int tw, vw, ch, vh;
    int maxH, maxV, pageH, pageV;
  } cases[] = {
      // Columns narrower than client - 12: VW = TW, nothing to scroll sideways.
      {"narrow columns", {300, 80}, 675, 269, 24, 5, 20, 380, 380, 100, 100, 0, 0, 76, 5},
      // Main window queue list: TW 700 in a 675-wide client, VW 663: 37 / 5 = 7 remainder 2 -> 8.
      {"wide columns", {300, 80, 80, 80, 160}, 675, 269, 24, 0, 20, 700, 663, 0, 0, 8, 0, 132, 0},
      // Exact multiple: no extra unit.
      {"exact multiple", {700}, 672, 269, 24, 0, 20, 700, 660, 0, 0, 8, 0, 132, 0},
      // A client narrower than 24 keeps VW at most 12.
      {"tiny client", {100}, 20, 269, 24, 0, 20, 100, 12, 0, 0, 18, 0, 2, 0},
      {"no columns", {}, 675, 269, 24, 0, 20, 0, 0, 0, 0, 0, 0, 0, 0},
      // 30 rows of 20 under a 24-pixel band in 300: VH 276, (600 - 276) / 20 = 16 r 4 -> 17.
      {"overflowing rows", {100}, 300, 300, 24, 30, 20, 100, 100, 600, 276, 0, 17, 20, 13},
      // A client lower than twice the band: the room below it is raised to the band's height.
      {"low client", {100}, 300, 30, 24, 30, 20, 100, 100, 600, 24, 0, 29, 20, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeList list;
    list.columns = c.columns;
    list.clientW = c.clientW, list.clientH = c.clientH, list.headerH = c.headerH;
    list.items = c.items, list.rowH = c.rowH;
    ListScroll scroll(list);
    const ListMeasures m = scroll.Measure();
    EXPECT_EQ(m.totalWidth, c.tw);
    EXPECT_EQ(m.visibleWidth, c.vw);
    EXPECT_EQ(m.contentHeight, c.ch);
    EXPECT_EQ(m.visibleHeight, c.vh);
    EXPECT_EQ(scroll.GetScrollMax(0), c.maxH);
    EXPECT_EQ(scroll.GetScrollMax(1), c.maxV);
    EXPECT_EQ(scroll.GetScrollPage(0), c.pageH);
    EXPECT_EQ(scroll.GetScrollPage(1), c.pageV);
    if (c.tw > 0) {
      EXPECT_DOUBLE_EQ(scroll.GetScrollRatio(0), double(c.vw) / c.tw);
    }
    if (c.ch > 0) {
      EXPECT_DOUBLE_EQ(scroll.GetScrollRatio(1), double(c.vh) / c.ch);
    }
    EXPECT_EQ(scroll.ReservedQuery(0), 0);
    EXPECT_EQ(scroll.ReservedQuery(1), 0);
  }
}

TEST(ListCore, EmptyTotalsAnswerFullShare) {
  FakeList list;
  ListScroll scroll(list);
  EXPECT_DOUBLE_EQ(scroll.GetScrollRatio(0), 1.0);
  EXPECT_DOUBLE_EQ(scroll.GetScrollRatio(1), 1.0);
  EXPECT_EQ(scroll.GetScrollPage(1), 0);  // no row height yet: no division by zero
}

TEST(ListCore, RowHeightIsMeasuredOnce) {
  FakeList list;
  list.columns = {100};
  ListScroll scroll(list);
  EXPECT_EQ(scroll.Measure().rowHeight, 0);  // no item yet: nothing to measure
  list.items = 40;
  list.rowH = 20;
  EXPECT_EQ(scroll.Measure().rowHeight, 20);
  list.rowH = 30;  // a later font change: the unit stays, the content height follows
  const ListMeasures m = scroll.Measure();
  EXPECT_EQ(m.rowHeight, 20);
  EXPECT_EQ(m.contentHeight, 1200);
  EXPECT_EQ(scroll.m_nRowHeight, 20);
}

// The list's bars talk to the list's arithmetic exactly as the widgets do.
class NullHost : public ScrollBarHost {
 public:
  int w = 17, h = 286;
  void ClientSize(int& cw, int& ch) const override { cw = w, ch = h; }
  void PointerPos(int& x, int& y) const override { x = y = -1; }
  void Capture() override {}
  void ReleaseCapture() override {}
  void ShowHandCursor() override {}
  void StartTimer(int, int) override {}
  void StopTimer(int) override {}
  void Invalidate() override {}
  void RepaintNow() override {}
};

TEST(ListCore, BarsBringTheViewInLine) {
  FakeList list;
  list.columns = {300, 80, 80, 80, 160};
  list.items = 100;
  ListScroll scroll(list);
  NullHost hHost, vHost;
  hHost.w = 676, hHost.h = 17;
  ScrollBarCore hBar(kScrollHorizontal, hHost), vBar(kScrollVertical, vHost);
  hBar.m_pScrollObj = vBar.m_pScrollObj = &scroll;
  list.bars[0] = &hBar;
  list.bars[1] = &vBar;

  vBar.LineForward();  // code 3: one row
  vBar.ScrollBy(5);    // asked for 6 rows in all: 5 more
  vBar.LineBack();
  hBar.ScrollBy(3);  // 15 pixels
  hBar.LineBack();   // code 0
  EXPECT_EQ(list.scrolls,
            (std::vector<FakeList::Scroll>{{0, 20}, {0, 100}, {0, -20}, {15, 0}, {-5, 0}}));
  EXPECT_EQ(scroll.m_nVOffset, 100);
  EXPECT_EQ(scroll.m_nHOffset, 10);
  EXPECT_EQ(list.repaints, 5);
  EXPECT_EQ(list.invalidates, 5);

  // Codes other than 0 to 3 move nothing but still repaint.
  EXPECT_EQ(scroll.OnScrollPosChanged(7), 0);
  EXPECT_EQ(list.scrolls.size(), 5u);
  EXPECT_EQ(list.repaints, 6);

  // Rows deleted: the bar's maximum shrinks and ScrollBy(0) pulls the view back to it.
  list.items = 15;  // CH 300 in VH 245: max (300 - 245) / 20 -> 3
  vBar.ScrollBy(0);
  EXPECT_EQ(vBar.m_nPos, 3);
  EXPECT_EQ(list.scrolls.back(), (FakeList::Scroll{0, 60 - 100}));
  EXPECT_EQ(scroll.m_nVOffset, 60);
}

TEST(ListCore, BarRulesFollowRowsAndColumns) {
  // The main window's list: dialog rectangle 12,152 692 x 286; InitSkin makes it 17 narrower and
  // lower.
  SkinRect window{12, 152, 12 + 692, 152 + 286};
  window = FitListForBars(window, 17);
  EXPECT_EQ(window, (SkinRect{12, 152, 687, 421}));
  BarPlacement placed = PlaceBars(window, 17);
  EXPECT_EQ(placed.vertical, (SkinRect{687, 152, 704, 438}));
  EXPECT_EQ(placed.horizontal, (SkinRect{12, 421, 688, 438}));

  FakeList list;
  list.columns = {300, 80, 80};
  list.clientW = window.Width() - 1, list.clientH = window.Height() - 1;  // one pixel of border
  ListScroll scroll(list);
  bool shown = false;
  auto apply = [&](const BarUpdate& u) {
    window.right += u.listWidthChange;
    list.clientW += u.listWidthChange;
    if (u.changeVScrollShown) shown = u.setVScrollShown;
  };

  // No rows: both bars hidden, nothing to make room for.
  BarUpdate v = DecideVerticalBar(false, true, scroll.GetScrollMax(1), shown, 17);
  EXPECT_EQ(v.show, BarUpdate::Show::Hide);
  EXPECT_EQ(v.listWidthChange, 0);
  EXPECT_EQ(DecideHorizontalBar(false, true, scroll.GetScrollMax(0)).show, BarUpdate::Show::Hide);

  // Rows until they overflow: the list narrows by 16 once and the bar shows at its new edge.
  int narrowed = 0;
  for (list.items = 1; list.items <= 20; ++list.items) {
    v = DecideVerticalBar(false, true, scroll.GetScrollMax(1), shown, 17);
    if (v.listWidthChange != 0) ++narrowed;
    apply(v);
    EXPECT_EQ(v.show, list.items * 20 > 268 - 24 ? BarUpdate::Show::Show : BarUpdate::Show::Hide)
        << list.items;
  }
  EXPECT_EQ(narrowed, 1);
  EXPECT_TRUE(shown);
  EXPECT_EQ(window.Width(), 675 - 16);
  EXPECT_TRUE(v.rescroll);
  EXPECT_EQ(PlaceBars(window, 17).vertical.left, 12 + 675 - 16);

  // Removing them again widens it by 16 and hides the bar; the list and the other bar repaint.
  list.items = 3;
  v = DecideVerticalBar(false, true, scroll.GetScrollMax(1), shown, 17);
  EXPECT_EQ(v.listWidthChange, 16);
  EXPECT_TRUE(v.invalidateList);
  EXPECT_TRUE(v.invalidateOtherBar);
  apply(v);
  EXPECT_EQ(window.Width(), 675);
  EXPECT_FALSE(shown);

  // Widening the columns past the visible width shows the horizontal bar.
  list.columns = {300, 80, 80, 80, 160};
  BarUpdate h = DecideHorizontalBar(false, true, scroll.GetScrollMax(0));
  EXPECT_EQ(h.show, BarUpdate::Show::Show);
  EXPECT_TRUE(h.rescroll);
  EXPECT_EQ(h.listWidthChange, 0);

  // Switched off, or without a window: nothing at all.
  for (BarUpdate u : {DecideHorizontalBar(true, true, 5), DecideHorizontalBar(false, false, 5),
                      DecideVerticalBar(true, true, 5, false, 17),
                      DecideVerticalBar(false, false, 5, true, 17)}) {
    EXPECT_EQ(u.show, BarUpdate::Show::Unchanged);
    EXPECT_EQ(u.listWidthChange, 0);
    EXPECT_FALSE(u.changeVScrollShown);
  }
}

TEST(ListCore, PaintTouchesOnlyVisibleRows) {
  FakeList list;
  list.columns = {300, 80, 80};
  list.items = 10000;
  list.topIndex = 5000;
  list.selected = {4999, 5003, 5012, 5013};
  std::vector<RowPaintOp> ops;
  PlanRows(list, ops);
  const int perPage = list.RowsPerPage();  // (269 - 24) / 20 = 12 fully visible rows
  ASSERT_EQ(perPage, 12);
  EXPECT_EQ(list.lowestRowAsked, 5000);
  EXPECT_EQ(list.highestRowAsked, 5011);
  // Three texts per row plus fill and two dotted lines for the one visible selected row.
  ASSERT_EQ(ops.size(), static_cast<size_t>(perPage * 3 + 3));

  // Selected row 5003: fill 1000 pixels past the row, lines on its top row and on the next row's
  // first pixel row.
  const SkinRect b = list.RowBounds(5003);
  std::vector<RowPaintOp> sel;
  for (const RowPaintOp& op : ops)
    if (op.row == 5003 && op.kind != RowPaintOp::Kind::Text) sel.push_back(op);
  ASSERT_EQ(sel.size(), 3u);
  EXPECT_EQ(
      sel[0],
      (RowPaintOp{RowPaintOp::Kind::SelectionFill, 5003, 0, {0, b.top, 460 + 1000, b.bottom}}));
  EXPECT_EQ(sel[1],
            (RowPaintOp{RowPaintOp::Kind::DottedLine, 5003, 0, {0, b.top, 1460, b.top + 1}}));
  EXPECT_EQ(sel[2],
            (RowPaintOp{RowPaintOp::Kind::DottedLine, 5003, 0, {0, b.bottom, 1460, b.bottom + 1}}));
  // Texts start 3 pixels in, every column.
  for (const RowPaintOp& op : ops) {
    if (op.kind != RowPaintOp::Kind::Text) continue;
    EXPECT_EQ(op.rect.left, list.LabelRect(op.row, op.column).left + 3);
    EXPECT_EQ(op.rect.right, list.LabelRect(op.row, op.column).right);
  }

  // The last page ends at the item count.
  list.topIndex = 9995;
  PlanRows(list, ops);
  EXPECT_EQ(ops.back().row, 9999);
  list.items = 0;
  PlanRows(list, ops);
  EXPECT_TRUE(ops.empty());
}

TEST(ListCore, ImagesOnlyInFirstColumnWithAnImageList) {
  FakeList list;
  list.columns = {120, 80};
  list.items = 2;
  std::vector<RowPaintOp> ops;
  PlanRows(list, ops);
  for (const RowPaintOp& op : ops) EXPECT_NE(op.kind, RowPaintOp::Kind::Image);
  list.imageList = true;
  PlanRows(list, ops);
  ASSERT_EQ(ops.size(), 6u);
  EXPECT_EQ(ops[0].kind, RowPaintOp::Kind::Image);
  EXPECT_EQ(ops[0].rect, list.IconRect(0));
  EXPECT_EQ(ops[1].kind, RowPaintOp::Kind::Text);
  EXPECT_EQ(ops[1].rect.left, 16 + 3);
  EXPECT_EQ(ops[2].kind, RowPaintOp::Kind::Text);
  EXPECT_EQ(ops[2].rect.left, 120 + 3);
}

TEST(ListCore, VisibleRowsAndHeaderItems) {
  struct Case {
    int top, perPage, count, first, end;
  } cases[] = {{0, 12, 5, 0, 5},
               {0, 12, 100, 0, 12},
               {95, 12, 100, 95, 100},
               {0, 0, 100, 0, 0},
               {3, 12, 0, 3, 3},
               {-1, 12, 100, 0, 12},
               {2147483000, 2147483000, 5, 2147483000, 2147483000}};
  for (const Case& c : cases) {
    const RowRange r = VisibleRows(c.top, c.perPage, c.count);
    EXPECT_EQ(r.first, c.first);
    EXPECT_EQ(r.end, c.end);
  }
  const HeaderItemPlan p = PlanHeaderItem(SkinRect{300, 0, 380, 24});
  EXPECT_EQ(p.lineX, 380);
  EXPECT_EQ(p.lineTop, 0);
  EXPECT_EQ(p.lineBottom, 24);
  EXPECT_EQ(p.title, (SkinRect{300, 4, 380, 28}));
}

}  // namespace
}  // namespace skin

TEST(ListKeys, NextRowForKey) {
  struct Case {
    int vk, current, count, page, row;
  };
  const Case cases[] = {
      {skin::VK_DOWN, -1, 5, 3, 0}, {skin::VK_UP, -1, 5, 3, 0},    {skin::VK_END, -1, 5, 3, 4},
      {skin::VK_DOWN, 4, 5, 3, 4},  {skin::VK_UP, 0, 5, 3, 0},     {skin::VK_NEXT, 0, 5, 3, 2},
      {skin::VK_NEXT, 3, 5, 3, 4},  {skin::VK_PRIOR, 4, 5, 3, 2},  {skin::VK_PRIOR, 1, 5, 3, 0},
      {skin::VK_NEXT, 0, 5, 1, 1},  // a one-row page still moves
      {skin::VK_HOME, 3, 5, 3, 0},  {skin::VK_DOWN, -1, 0, 3, -1}, {skin::VK_DELETE, 2, 5, 3, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(skin::NextRowForKey(c.vk, c.current, c.count, c.page), c.row)
        << c.vk << " from " << c.current;
  }
}
