// vel_SkinImg over real bitmap objects: ownership of the handle, 1:1 and scaled copies read back
// from painted images, and the window shape as a QRegion.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRegion>

#include "quillon/skin/tests/qt_test_support.h"
#include "quillon/skin/vel_SkinImg.h"

namespace {

using skintest::MakeBitmap;
using skintest::PixelAt;

// A pattern where every pixel differs: red = x, green = y.
std::uint32_t pattern(int x, int y) {
  return (std::uint32_t(x & 0xff) << 16) | ((y & 0xff) << 8) | 0x33;
}

TEST(SkinImg, HandleOwnership) {
  // Other bitmaps may be alive in the process, so the count is compared with this starting value
  // and not with zero.
  const std::size_t before = platform::LiveBitmapCount();
  const platform::HBitmap h = MakeBitmap(10, 4, pattern);
  {
    vel_SkinImg img;
    EXPECT_TRUE(img.IsEmpty());
    EXPECT_TRUE(img.Attach(h));
    // A second Attach is refused even for the same handle; Detach is needed first, otherwise the
    // held bitmap would lose its owner.
    EXPECT_FALSE(img.Attach(h));  // already holds one
    EXPECT_EQ(img.Width(), 10);
    EXPECT_EQ(img.Height(), 4);
    EXPECT_EQ(img.Detach(), h);  // detached: the owner keeps the object
    EXPECT_TRUE(img.IsEmpty());
  }
  // The object went out of scope empty, so its destructor had nothing to delete and the bitmap is
  // still there.
  EXPECT_NE(platform::BitmapObject(h), nullptr);
  {
    vel_SkinImg img;
    ASSERT_TRUE(img.Attach(h));
  }  // destroyed while holding the handle: the bitmap is deleted
  EXPECT_EQ(platform::BitmapObject(h), nullptr);
  EXPECT_EQ(platform::LiveBitmapCount(), before);

  vel_SkinImg img;
  EXPECT_FALSE(img.Attach(h));  // a deleted handle names nothing
  EXPECT_FALSE(img.Attach(platform::kNoBitmap));
}

TEST(SkinImg, EmptyOrInactiveDrawsNothing) {
  vel_SkinImg empty;
  QImage target(8, 8, QImage::Format_RGB32);
  target.fill(Qt::black);
  {
    QPainter p(&target);
    EXPECT_FALSE(empty.Draw(p, 0, 0));
    EXPECT_FALSE(empty.DrawPartStretch(p, 0, 0, 8, 8, 0, 0, 1, 1));
  }
  vel_SkinImg img;
  ASSERT_TRUE(img.Attach(MakeBitmap(4, 4, pattern)));
  // This painter was never begun on a device. Drawing through it must report false although the
  // image itself holds a bitmap.
  QPainter inactive;
  EXPECT_FALSE(img.DrawPart(inactive, 0, 0, 4, 4, 0, 0));
  EXPECT_EQ(PixelAt(target, 3, 3), 0u);
}

TEST(SkinImg, DrawPartCopiesTheAreaOneToOne) {
  vel_SkinImg img;
  ASSERT_TRUE(img.Attach(MakeBitmap(40, 20, pattern)));
  QImage target(30, 30, QImage::Format_RGB32);
  target.fill(Qt::black);
  {
    QPainter p(&target);
    // The arguments are target corner (5, 6), size 10 x 8 and source corner (20, 3), so target
    // (14, 13) receives source (29, 10).
    EXPECT_TRUE(img.DrawPart(p, 5, 6, 10, 8, 20, 3));
  }
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 10; ++x) {
      ASSERT_EQ(PixelAt(target, 5 + x, 6 + y), pattern(20 + x, 3 + y)) << x << "," << y;
    }
  }
  // One pixel beyond the copy on three sides: column 4 to the left, column 15 = 5 + 10 to the
  // right and row 14 = 6 + 8 below. Black there means that nothing spilled over.
  EXPECT_EQ(PixelAt(target, 4, 6), 0u);
  EXPECT_EQ(PixelAt(target, 15, 6), 0u);
  EXPECT_EQ(PixelAt(target, 5, 14), 0u);
  // Bottom-up rows come out the right way up.
  QImage whole(40, 20, QImage::Format_RGB32);
  {
    QPainter p(&whole);
    img.Draw(p, 0, 0);
  }
  EXPECT_EQ(PixelAt(whole, 0, 0), pattern(0, 0));
  EXPECT_EQ(PixelAt(whole, 39, 19), pattern(39, 19));
}

TEST(SkinImg, StretchScalesByTwo) {
  vel_SkinImg img;
  ASSERT_TRUE(img.Attach(MakeBitmap(12, 6, pattern)));
  QImage target(24, 12, QImage::Format_RGB32);
  {
    QPainter p(&target);
    EXPECT_TRUE(img.DrawStretch(p, 0, 0, 24, 12));
  }
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 24; ++x) {
      // Halving the coordinates finds the source: target (23, 11) must show source (11, 5). Since
      // neighbouring source pixels differ, blending would fail.
      ASSERT_EQ(PixelAt(target, x, y), pattern(x / 2, y / 2)) << x << "," << y;
    }
  }
}

TEST(SkinImg, RegionOfAKeyedBackground) {
  auto corner = [](int x, int y, int W, int H) {
    const int cx = x < 2 ? x : (x >= W - 2 ? W - 1 - x : 9);
    const int cy = y < 2 ? y : (y >= H - 2 ? H - 1 - y : 9);
    return cx + cy <= 1;  // the corner pixel and its two neighbours
  };
  vel_SkinImg img;
  ASSERT_TRUE(img.Attach(MakeBitmap(
      700, 450, [&](int x, int y) { return corner(x, y, 700, 450) ? 0xff00ffu : 0x203040u; })));
  QRegion rgn;
  EXPECT_TRUE(img.CreateRgn(rgn));
  long long area = 0;
  for (const QRect& r : rgn) area += static_cast<long long>(r.width()) * r.height();
  EXPECT_EQ(area, 700LL * 450 - 12);
  EXPECT_FALSE(rgn.contains(QPoint(0, 0)));
  EXPECT_FALSE(rgn.contains(QPoint(699, 1)));
  EXPECT_FALSE(rgn.contains(QPoint(1, 449)));
  EXPECT_TRUE(rgn.contains(QPoint(1, 1)));
  EXPECT_TRUE(rgn.contains(QPoint(350, 225)));
  EXPECT_EQ(rgn.boundingRect(), QRect(0, 0, 700, 450));

  vel_SkinImg empty;
  QRegion none(0, 0, 5, 5);
  EXPECT_TRUE(empty.CreateRgn(none));
  EXPECT_TRUE(none.isEmpty());
}

}  // namespace
