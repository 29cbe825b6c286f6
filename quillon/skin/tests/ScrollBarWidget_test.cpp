// The skinned scroll bar widgets on the offscreen platform: real timers, real mouse events
// through QTest, painting checked on grabbed pixels.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <QWidget>
#include <memory>

#include "quillon/skin/tests/qt_test_support.h"
#include "quillon/skin/vel_SkinScrollBar.h"

namespace {

// Drives real vertical and horizontal bars through posted mouse input and a running event loop,
// then reads the results back as positions, cursor shapes and grabbed pixels. Both bars share one
// fake scrolled object, so changing its maximum or ratio in a test affects the next query from
// either bar, and its report count covers both. Expected coordinates are mostly taken from the
// core's own geometry, which has to be read again after the ratio or position changes.
class FakeScrollObj : public vel_IScrollObj {
 public:
  int max = 100;
  int page = 10;
  double ratio = 0.2;
  int reports = 0;
  int GetScrollMax(int) override { return max; }
  int GetScrollPage(int) override { return page; }
  double GetScrollRatio(int) override { return ratio; }
  // Counts the call and then returns 0 through the comma operator; the code passed in is ignored.
  int OnScrollPosChanged(int) override { return ++reports, 0; }
  int ReservedQuery(int) override { return 0; }
};

// COLORREF keeps red in the low byte while PixelAt yields 0x00RRGGBB, so the channels are swapped
// before comparing: 0x00332211 becomes 0x112233.
constexpr std::uint32_t Rgb(COLORREF c) {
  return (static_cast<std::uint32_t>(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

struct BarFixture : ::testing::Test {
  QWidget parent;
  FakeScrollObj obj;
  vel_SkinVScrollBar* vbar = new vel_SkinVScrollBar(&parent);
  vel_SkinHScrollBar* hbar = new vel_SkinHScrollBar(&parent);

  void SetUp() override {
    skintest::MoveCursorAway();
    parent.resize(400, 400);
    vbar->Create(&parent, QRect(300, 0, 17, 300));
    hbar->Create(&parent, QRect(0, 320, 250, 17));
    vbar->SetScrollObj(&obj);
    hbar->SetScrollObj(&obj);
    parent.show();
    // A fatal failure here keeps the test body from running against a window that never appeared.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
  }
};

TEST_F(BarFixture, ArrowHoldRepeatsOnRealTimers) {
  QElapsedTimer clock;
  clock.start();
  QTest::mousePress(vbar, Qt::LeftButton, {}, QPoint(8, 290));
  EXPECT_EQ(vbar->GetPos(), 1);  // one step at the press
  QTest::qWait(120);
  // A loaded machine can stretch the wait past the repeat delay, so the check is made only when
  // the clock shows that no repeat can be due yet; 230 leaves room for a 250 ms timer firing
  // early.
  if (clock.elapsed() < 230) {
    EXPECT_EQ(vbar->GetPos(), 1);  // still within the delay
  }
  // Four more steps need the 250 ms delay plus four 50 ms periods (timers may run ~5% early).
  QTRY_VERIFY_WITH_TIMEOUT(vbar->GetPos() >= 5, 3000);
  // Nominally 250 + 4 * 50 = 450 ms; 5% early gives about 427, so 400 is a lower bound with some
  // slack.
  EXPECT_GE(clock.elapsed(), 400);
  QTest::mouseRelease(vbar, Qt::LeftButton, {}, QPoint(8, 290));
  const int released = vbar->GetPos();
  QTest::qWait(200);
  EXPECT_EQ(vbar->GetPos(), released);
  // An arrow step moves one unit and reports once, so starting from 0 the count equals the
  // position.
  EXPECT_EQ(obj.reports, released);
}

TEST_F(BarFixture, QuickSecondClickIsAnotherPress) {
  // The bar knows no double-click: the second click of a quick pair steps again.
  QTest::mouseClick(hbar, Qt::LeftButton, {}, QPoint(245, 8));
  QTest::mouseDClick(hbar, Qt::LeftButton, {}, QPoint(245, 8));
  QTest::mouseRelease(hbar, Qt::LeftButton, {}, QPoint(245, 8));
  EXPECT_EQ(hbar->GetPos(), 2);
}

TEST_F(BarFixture, TrackRepeatStopsUnderThePointer) {
  const QPoint pointer(8, 250);
  ASSERT_EQ(vbar->Core().HitTest(pointer.x(), pointer.y()), skin::kPartTrackForward);
  QTest::mousePress(vbar, Qt::LeftButton, {}, pointer);
  EXPECT_EQ(vbar->GetPos(), 10);
  QTRY_COMPARE_WITH_TIMEOUT(vbar->Core().HitTest(pointer.x(), pointer.y()), int(skin::kPartThumb),
                            4000);
  const int reached = vbar->GetPos();
  QTest::qWait(300);  // the repeat has stopped although the button is still down
  EXPECT_EQ(vbar->GetPos(), reached);
  EXPECT_LT(reached, obj.max);
  QTest::mouseRelease(vbar, Qt::LeftButton, {}, pointer);
}

TEST_F(BarFixture, ThumbDragFollowsThePointer) {
  obj.ratio = 0.5;
  const skin::ScrollGeometry g = hbar->Core().Geometry();
  const int grab = g.thumbStart + 5;
  QTest::mousePress(hbar, Qt::LeftButton, {}, QPoint(grab, 8));
  // Twenty units are 20 * 1.08 = 21.6 pixels, cut to 21, which would give only 19 units; the extra
  // pixel makes 22 / 1.08 = 20.4, so 20.
  const int far = grab + static_cast<int>(g.pixelsPerUnit * 20) + 1;
  QTest::mouseMove(hbar, QPoint(far, 8));
  EXPECT_EQ(hbar->GetPos(), 20);
  QTest::mouseMove(hbar, QPoint(1000, 40));  // past the end and off the bar: clamped
  EXPECT_EQ(hbar->GetPos(), 100);
  QTest::mouseRelease(hbar, Qt::LeftButton, {}, QPoint(1000, 40));
  QTest::mouseMove(hbar, QPoint(20, 8));
  EXPECT_EQ(hbar->GetPos(), 100);
  EXPECT_EQ(hbar->Core().m_nPressed, skin::kPartNone);
}

TEST_F(BarFixture, HandCursorOnlyWhileThereIsSomethingToScroll) {
  QTest::mouseMove(hbar, QPoint(120, 8));
  EXPECT_EQ(hbar->cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseMove(hbar, QPoint(0, 8));  // the first column hits no part
  EXPECT_NE(hbar->cursor().shape(), Qt::PointingHandCursor);
  obj.max = 0;
  QTest::mouseMove(hbar, QPoint(120, 8));
  EXPECT_NE(hbar->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(BarFixture, PaintsWithColours) {
  vbar->ScrollBy(50);
  QImage img = vbar->grab().toImage();
  const skin::ScrollGeometry g = vbar->Core().Geometry();
  EXPECT_EQ(skintest::PixelAt(img, 0, 0), Rgb(vbar->m_crArrowBorder));
  EXPECT_EQ(skintest::PixelAt(img, 3, 3), Rgb(vbar->m_crArrowFill));
  EXPECT_EQ(skintest::PixelAt(img, 8, 7), Rgb(vbar->m_crArrowGlyph));             // up triangle
  EXPECT_EQ(skintest::PixelAt(img, 8, 300 - 17 + 8), Rgb(vbar->m_crArrowGlyph));  // down triangle
  EXPECT_EQ(skintest::PixelAt(img, 8, (g.thumbStart + g.thumbEnd) / 2), Rgb(vbar->m_crThumbFill));
  EXPECT_EQ(skintest::PixelAt(img, 0, g.thumbStart), Rgb(vbar->m_crThumbBorder));
  EXPECT_EQ(skintest::PixelAt(img, 8, g.thumbStart - 3), Rgb(vbar->m_crBack));
  EXPECT_EQ(skintest::PixelAt(img, 16, g.thumbStart - 3), Rgb(vbar->m_crTrackLine2));

  // Nothing to scroll: no thumb anywhere.
  obj.max = 0;
  img = vbar->grab().toImage();
  for (int y = 17; y < 300 - 17; ++y) {
    ASSERT_NE(skintest::PixelAt(img, 8, y), Rgb(vbar->m_crThumbFill)) << y;
  }
}

TEST_F(BarFixture, PaintsFromBitmapsWithAThreeSliceThumb) {
  // Thumb bitmap: 4 red columns, green middle, 4 blue columns; arrows cyan and magenta; grey track.
  hbar->m_imgThumb.Attach(skintest::MakeBitmap(20, 17, [](int x, int) -> std::uint32_t {
    return x < 4 ? 0xff0000 : x >= 16 ? 0x0000ff : 0x00ff00;
  }));
  hbar->m_imgArrow1.Attach(skintest::MakeBitmap(17, 17, [](int, int) { return 0x00ffffu; }));
  hbar->m_imgArrow2.Attach(skintest::MakeBitmap(17, 17, [](int, int) { return 0xff00ffu; }));
  hbar->m_imgTrack.Attach(skintest::MakeBitmap(8, 17, [](int, int) { return 0x808080u; }));
  obj.ratio = 0.3;
  hbar->ScrollBy(40);
  const skin::ScrollGeometry g = hbar->Core().Geometry();
  const QImage img = hbar->grab().toImage();
  EXPECT_EQ(skintest::PixelAt(img, 8, 8), 0x00ffffu);
  EXPECT_EQ(skintest::PixelAt(img, 250 - 9, 8), 0xff00ffu);
  EXPECT_EQ(skintest::PixelAt(img, g.thumbStart - 2, 8), 0x808080u);
  EXPECT_EQ(skintest::PixelAt(img, g.thumbStart + 1, 8), 0xff0000u);
  EXPECT_EQ(skintest::PixelAt(img, (g.thumbStart + g.thumbEnd) / 2, 8), 0x00ff00u);
  EXPECT_EQ(skintest::PixelAt(img, g.thumbEnd - 2, 8), 0x0000ffu);
  for (vel_SkinImg* i :
       {&hbar->m_imgThumb, &hbar->m_imgArrow1, &hbar->m_imgArrow2, &hbar->m_imgTrack}) {
    platform::DeleteBitmapObject(i->Detach());
  }
}

}  // namespace
