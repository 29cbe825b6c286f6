// The skinned report list on the offscreen platform, inside a parent the size of the main window:
// InitSkin's fitting, the bars beside it as rows and columns change, the pointer, wheel and keys,
// and what the rows and the header look like on grabbed pixels.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPainter>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include "quillon/skin/DlgTemplate.h"
#include "quillon/skin/SkinWindow.h"
#include "quillon/skin/tests/qt_test_support.h"
#include "quillon/skin/vel_SkinList.h"

namespace {

constexpr std::uint32_t Rgb(COLORREF c) {
  return (static_cast<std::uint32_t>(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

// The main window's style record.
const stListStyle kMainStyle = {kListStyleHeaderColours,
                                RGB(238, 237, 237),
                                RGB(183, 184, 183),
                                RGB(64, 64, 64),
                                kListStyleAllOptions,
                                1,
                                0,
                                0,
                                RGB(231, 241, 254)};

struct ListFixture : ::testing::Test {
  QWidget dialog;
  vel_SkinList* list = new vel_SkinList();

  void SetUp() override {
    skintest::MoveCursorAway();
    dialog.resize(700, 450);
    list->Create(WS_VISIBLE, QRect(12, 152, 692, 286), &dialog, 1007);
    list->InitSkin(&kMainStyle);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  }

  void AddQueueColumns() {
    const int widths[] = {300, 80, 80, 80, 160};
    for (int c = 0; c < 5; ++c)
      list->InsertColumn(c, QString("Col%1").arg(c), c ? LVCFMT_CENTER : LVCFMT_LEFT, widths[c]);
  }
  void AddRows(int n) {
    for (int i = 0; i < n; ++i) {
      const int r =
          list->InsertItem(list->GetItemCount(), QString("row %1").arg(list->GetItemCount()));
      list->SetItemText(r, 1, "1.2 MB");
    }
  }
  int RowHeight() { return list->GetItemRect(0).height(); }
  // Centre of row r in the viewport's coordinates (the view's own pointer coordinates).
  QPoint RowPoint(int r, int x = 50) {
    const QRect b = list->GetItemRect(r);
    return QPoint(x, b.center().y() - list->header()->height());
  }
  void Wheel(int delta) {
    QWheelEvent e(QPointF(50, 50), list->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                  QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list->viewport(), &e);
  }
};

TEST_F(ListFixture, InitSkinFitsTheListAndHidesBothBars) {
  EXPECT_EQ(list->geometry(), QRect(12, 152, 692 - 17, 286 - 17));
  ASSERT_TRUE(list->m_hScroll && list->m_vScroll);
  EXPECT_EQ(list->m_hScroll->parentWidget(), &dialog);  // siblings of the list
  EXPECT_EQ(list->m_vScroll->parentWidget(), &dialog);
  EXPECT_EQ(skin::GetDlgCtrlID(list), 1007);
  EXPECT_EQ(skin::GetDlgCtrlID(list->m_hScroll), 0xFFFF);
  EXPECT_EQ(skin::GetDlgCtrlID(list->m_vScroll), 0xFFFF);
  EXPECT_FALSE(list->m_hScroll->isVisible());
  EXPECT_FALSE(list->m_vScroll->isVisible());
  EXPECT_EQ(list->m_vScroll->geometry(), QRect(12 + 675, 152, 17, 269 + 17));
  EXPECT_EQ(list->m_hScroll->geometry(), QRect(12, 152 + 269, 676, 17));
  EXPECT_EQ(list->m_pHeader->m_crBack, RGB(238, 237, 237));
  EXPECT_EQ(list->m_pHeader->m_crLine, RGB(183, 184, 183));
  EXPECT_EQ(list->m_pHeader->m_crText, RGB(64, 64, 64));
  EXPECT_EQ(list->m_crSelBack, RGB(231, 241, 254));
  EXPECT_TRUE(list->m_bNoBorder);
  EXPECT_EQ(list->GetExtendedStyle(), LVS_EX_HEADERDRAGDROP | LVS_EX_FULLROWSELECT);
  EXPECT_TRUE(list->header()->sectionsMovable());
  EXPECT_EQ(list->ClientRect().width(), 674);  // one pixel of border at the left
}

TEST_F(ListFixture, WideColumnsShowTheHorizontalBar) {
  list->InsertColumn(0, "Name", LVCFMT_LEFT, 300);
  EXPECT_FALSE(list->m_hScroll->isVisible());
  AddQueueColumns();  // now 300 + 700
  // TW 1000, VW = 674 - 12 = 662: (1000 - 662) / 5 = 67 remainder 3 -> 68.
  EXPECT_EQ(list->GetScrollMax(0), 68);
  EXPECT_TRUE(list->m_hScroll->isVisible());
  // Narrowing the columns below the client width less 12 hides it again.
  for (int c = 0; c < list->GetColumnCount(); ++c) list->SetColumnWidth(c, 100);
  EXPECT_EQ(list->GetScrollMax(0), 0);
  EXPECT_FALSE(list->m_hScroll->isVisible());
}

TEST_F(ListFixture, OverflowingRowsNarrowTheListAndShowTheVerticalBar) {
  AddQueueColumns();
  AddRows(1);
  const int rh = RowHeight();
  ASSERT_GT(rh, 0);
  const int fit = (list->ClientRect().height() - list->header()->height()) / rh;
  AddRows(fit - 1);
  EXPECT_FALSE(list->m_vScroll->isVisible());
  EXPECT_EQ(list->width(), 675);
  AddRows(1);  // one row more than fits
  EXPECT_TRUE(list->m_vScroll->isVisible());
  EXPECT_TRUE(list->m_bVScrollShown);
  EXPECT_EQ(list->width(), 675 - 16);
  EXPECT_EQ(list->m_vScroll->geometry().left(), list->geometry().right() + 1);
  AddRows(30);
  EXPECT_EQ(list->width(), 675 - 16);  // narrowed once only
  // Removing rows until they fit again widens the list by 16 and hides the bar.
  while (list->GetItemCount() > fit) list->DeleteItem(0);
  EXPECT_FALSE(list->m_vScroll->isVisible());
  EXPECT_FALSE(list->m_bVScrollShown);
  EXPECT_EQ(list->width(), 675);
  AddRows(40);
  list->DeleteAllItems();
  EXPECT_FALSE(list->m_vScroll->isVisible());
  EXPECT_EQ(list->width(), 675);
}

TEST_F(ListFixture, RowHeightIsMeasuredOnce) {
  AddQueueColumns();
  EXPECT_EQ(list->Scroll().m_nRowHeight, 0);
  AddRows(3);
  const int measured = list->Scroll().m_nRowHeight;
  EXPECT_EQ(measured, RowHeight());
  QFont big = list->font();
  big.setPointSize(big.pointSize() * 3);
  list->setFont(big);
  AddRows(50);
  QTRY_VERIFY(RowHeight() > measured);
  EXPECT_EQ(list->Scroll().m_nRowHeight, measured);
}

TEST_F(ListFixture, ClickSelectsOnlyTheHitRowAndRightButtonDoesNothing) {
  AddQueueColumns();
  AddRows(40);
  list->SetItemSelected(2, true);
  list->SetItemSelected(3, true);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, RowPoint(5));
  EXPECT_EQ(list->GetNextSelectedItem(-1), 5);
  EXPECT_EQ(list->GetNextSelectedItem(5), -1);

  // Right button: no selection change.
  QTest::mouseClick(list->viewport(), Qt::RightButton, {}, RowPoint(7));
  EXPECT_EQ(list->GetNextSelectedItem(-1), 5);
  EXPECT_EQ(list->GetNextSelectedItem(5), -1);

  // A click below the last row selects no row: the selection is the view's own business there.
  list->DeleteAllItems();
  AddRows(3);
  list->SetItemSelected(1, true);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    QPoint(50, list->viewport()->height() - 5));
  EXPECT_EQ(list->GetNextSelectedItem(1), -1);
  EXPECT_NE(list->GetNextSelectedItem(-1), 0);
}

TEST_F(ListFixture, KeysMoveTheOneSelectedRowAndTheBarFollows) {
  AddQueueColumns();
  AddRows(40);
  list->setFocus();
  const int page = list->GetCountPerPage();
  ASSERT_GT(page, 2);
  std::vector<int> keys;
  QObject::connect(list, &vel_SkinList::keyDown, [&keys](int vk) { keys.push_back(vk); });

  struct Step {
    Qt::Key key;
    int row;  // the only selected row afterwards
  };
  const Step steps[] = {
      {Qt::Key_Down, 0},  // nothing current yet: the first row
      {Qt::Key_Down, 1},
      {Qt::Key_Up, 0},
      {Qt::Key_Up, 0},  // stays at the top
      {Qt::Key_PageDown, page - 1},
      {Qt::Key_End, 39},
      {Qt::Key_Down, 39},
      {Qt::Key_PageUp, 39 - (page - 1)},
      {Qt::Key_Home, 0},
  };
  for (const Step& s : steps) {
    QTest::keyClick(list, s.key);
    EXPECT_EQ(list->GetNextSelectedItem(-1), s.row) << s.key;
    EXPECT_EQ(list->GetNextSelectedItem(s.row), -1) << s.key;
    // The row is in view, and the view and the bar agree on where the view is.
    const int top = list->GetTopIndex();
    EXPECT_LE(top, s.row) << s.key;
    EXPECT_LT(s.row, top + page) << s.key;
    EXPECT_EQ(list->m_vScroll->GetPos(), top) << s.key;
  }
  QTest::keyClick(list, Qt::Key_End);
  EXPECT_EQ(list->GetTopIndex(), 40 - page);

  // Delete is the parent's business: the list only passes it on, the rows stay.
  keys.clear();
  QTest::keyClick(list, Qt::Key_Delete);
  EXPECT_EQ(keys, std::vector<int>{skin::VK_DELETE});
  EXPECT_EQ(list->GetItemCount(), 40);
}

TEST_F(ListFixture, WheelScrollsOneRowPerMessage) {
  AddQueueColumns();
  AddRows(100);
  Wheel(-120);
  EXPECT_EQ(list->m_vScroll->GetPos(), 1);
  EXPECT_EQ(list->GetTopIndex(), 1);
  Wheel(-1200);  // a big delta is still one row
  EXPECT_EQ(list->GetTopIndex(), 2);
  EXPECT_EQ(list->Scroll().m_nVOffset, 2 * list->Scroll().m_nRowHeight);
  Wheel(120);
  EXPECT_EQ(list->GetTopIndex(), 1);
  // The last row: the wheel stops at the bar's maximum.
  for (int i = 0; i < 200; ++i) Wheel(-120);
  EXPECT_EQ(list->m_vScroll->GetPos(), list->GetScrollMax(1));
  EXPECT_EQ(list->GetTopIndex() + list->GetCountPerPage(), 100);
  // No vertical bar: the wheel does nothing.
  list->m_bNoVScroll = true;
  Wheel(120);
  EXPECT_EQ(list->m_vScroll->GetPos(), list->GetScrollMax(1));
}

TEST_F(ListFixture, DraggingTheThumbScrollsTheList) {
  AddQueueColumns();
  AddRows(500);
  vel_SkinVScrollBar* bar = list->m_vScroll;
  ASSERT_TRUE(bar->isVisible());
  const skin::ScrollGeometry g = bar->Core().Geometry();
  const int x = 8, y = g.thumbStart + 4;
  QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(x, y));
  QTest::mouseMove(bar, QPoint(x, y + 100));
  const int expected = static_cast<int>(100 / g.pixelsPerUnit);
  EXPECT_EQ(bar->GetPos(), expected);
  EXPECT_EQ(list->GetTopIndex(), expected);
  QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(x, y + 100));
  // Rows deleted under a scrolled view: the bar re-clamps and the view follows it.
  while (list->GetItemCount() > 60) list->DeleteItem(list->GetItemCount() - 1);
  EXPECT_EQ(bar->GetPos(), list->GetScrollMax(1));
  EXPECT_EQ(list->GetTopIndex(), bar->GetPos());
}

TEST_F(ListFixture, HidingTheListHidesItsBars) {
  AddQueueColumns();
  AddRows(60);
  ASSERT_TRUE(list->m_vScroll->isVisible());
  list->hide();
  EXPECT_FALSE(list->m_vScroll->isVisible());
  EXPECT_FALSE(list->m_hScroll->isVisible());
  list->show();
  EXPECT_TRUE(list->m_vScroll->isVisible());
}

// Ink of `text` drawn with `flags` into a w x h rectangle at (0, 0): the bounding box of the
// pixels that are not the background, to compare with what a widget drew.
QRect ReferenceInk(const QFont& font, const QString& text, int w, int h, int flags) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setFont(font);
  p.setPen(Qt::black);
  p.drawText(QRect(0, 0, w, h), flags, text);
  p.end();
  QRect ink;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((img.pixel(x, y) & 0xffffff) != 0xffffff) ink |= QRect(x, y, 1, 1);
  return ink;
}

QRect InkIn(const QImage& img, const QRect& area, std::uint32_t background) {
  QRect ink;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (skintest::PixelAt(img, x, y) != background) ink |= QRect(x, y, 1, 1);
  return ink;
}

TEST_F(ListFixture, RowsAndHeaderLookAsSpecified) {
  list->InsertColumn(0, "MMMM", LVCFMT_LEFT, 150);
  list->InsertColumn(1, "WWWW", LVCFMT_CENTER, 90);  // drawn left-aligned all the same
  AddRows(6);
  for (int r = 0; r < 6; ++r) {
    list->SetItemText(r, 0, "MMMM");
    list->SetItemText(r, 1, "MMMM");
  }
  list->SetItemSelected(2, true);
  QApplication::processEvents();
  const QImage img = list->grab().toImage();
  const int band = list->header()->height();
  // Client (x, y) is widget (x + 1, y + 1).
  auto client = [](QRect r) { return r.translated(1, 1); };
  const QRect row1 = list->GetItemRect(1), row2 = list->GetItemRect(2);
  const std::uint32_t back = Rgb(list->m_crBack), sel = Rgb(list->m_crSelBack);

  // The selection fill runs past the columns (150 + 90) to the client's right edge.
  EXPECT_EQ(skintest::PixelAt(img, 1 + 600, 1 + row2.center().y()), sel);
  EXPECT_EQ(skintest::PixelAt(img, 1 + 600, 1 + row1.center().y()), back);
  // Dotted lines on the row's top pixel row and on the next row's first pixel row.
  auto lineDots = [&](int y) {
    int dots = 0;
    for (int x = 300; x < 340; ++x)
      dots += skintest::PixelAt(img, 1 + x, 1 + y) == Rgb(list->m_crSelLine);
    return dots;
  };
  EXPECT_GE(lineDots(row2.top()), 10);
  EXPECT_GE(lineDots(row2.bottom() + 1), 10);
  EXPECT_EQ(lineDots(row2.top() + 2), 0);
  EXPECT_EQ(skintest::PixelAt(img, 1 + 600, 1 + row2.bottom() + 3), back);

  // Row texts start 3 pixels into their cells, column 1 too although it is centred in the header.
  const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
  const QRect ref = ReferenceInk(list->m_hFont, "MMMM", 150, row1.height(), flags);
  const QRect ink0 = InkIn(img, client(QRect(0, row1.top() + 1, 150, row1.height() - 1)), back);
  const QRect ink1 = InkIn(img, client(QRect(150, row1.top() + 1, 90, row1.height() - 1)), back);
  EXPECT_EQ(ink0.left() - 1, 3 + ref.left());
  EXPECT_EQ(ink1.left() - 1, 150 + 3 + ref.left());

  // Header titles: centred in their column, 4 pixels below its top (not vertically centred).
  const std::uint32_t head = Rgb(list->m_pHeader->m_crBack);
  const int hflags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine;
  const QRect href = ReferenceInk(list->m_pHeader->m_hFont, "MMMM", 150, band, hflags);
  const QRect hink = InkIn(img, client(QRect(0, 0, 149, band)), head);
  EXPECT_EQ(hink.top() - 1, 4 + href.top());
  EXPECT_NEAR(hink.left() - 1, href.left(), 1);
  // The separator at the right edge of column 0.
  EXPECT_EQ(skintest::PixelAt(img, 1 + 150, 1 + band / 2), Rgb(list->m_pHeader->m_crLine));
}

TEST_F(ListFixture, HorizontalBarScrollsInFivePixelSteps) {
  AddQueueColumns();
  list->InsertColumn(5, "extra", LVCFMT_LEFT, 300);
  AddRows(3);
  vel_SkinHScrollBar* bar = list->m_hScroll;
  ASSERT_TRUE(bar->isVisible());
  bar->ScrollBy(7);
  EXPECT_EQ(list->Scroll().m_nHOffset, 35);
  EXPECT_EQ(list->header()->offset(), 35);
  EXPECT_EQ(list->GetItemRect(0).left(), -35);
}

TEST(ListLifetime, ParentGoesFirstOrListGoesFirst) {
  // The list's destructor and the parent's both tidy up the bars, in either order.
  {
    auto* dialog = new QWidget;
    auto* list = new vel_SkinList(dialog);
    list->setGeometry(0, 0, 200, 200);
    list->InitSkin(nullptr);
    delete dialog;
  }
  {
    QWidget dialog;
    auto* list = new vel_SkinList(&dialog);
    list->setGeometry(0, 0, 200, 200);
    list->InitSkin(nullptr);
    QPointer<vel_SkinVScrollBar> bar = list->m_vScroll.data();
    delete list;
    EXPECT_TRUE(bar.isNull());
  }
  {
    vel_SkinList orphan;  // no parent: no bars are created
    orphan.InitSkin(nullptr);
    EXPECT_FALSE(orphan.m_vScroll->parentWidget());
  }
}

}  // namespace
