// The plain skinned controls on the offscreen platform: combo box face and its lazily attached
// drop-down list, edit box border and colours, progress fill, static wrapping and cursor.
#include <gtest/gtest.h>

#include <QListView>
#include <QPaintEvent>
#include <QTest>

#include "quillon/skin/tests/qt_test_support.h"
#include "quillon/skin/vel_SkinComboBox.h"
#include "quillon/skin/vel_SkinDlg.h"
#include "quillon/skin/vel_SkinEdit.h"
#include "quillon/skin/vel_SkinProgress.h"
#include "quillon/skin/vel_SkinStatic.h"

namespace {

using skintest::GrabPixel;
using skintest::PixelAt;

class Controls : public ::testing::Test {
 protected:
  void SetUp() override {
    skintest::MoveCursorAway();
    dlg.resize(400, 300);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  }
  // Besides being the parent, the dialog supplies colours to its controls while m_bCtlColor is
  // set; the edit box and static tests switch that off to see the controls' own colours.
  vel_SkinDlg dlg;
};

TEST_F(Controls, ComboFaceAndRequestForNoItem) {
#ifdef _WIN32
  // The face's pixels depend on the item text's extent: Wine's stand-in for the default font
  // draws "Word文件(.docx)" wider than 114 pixels, so its opaque back covers the drop button.
  GTEST_SKIP() << "the item text's width under Wine's default font reaches the drop button";
#endif
  vel_SkinComboBox combo(&dlg);
  combo.addItems({QStringLiteral("Word文件(.docx)"), QStringLiteral("文本文件(.txt)")});
  combo.setGeometry(10, 10, 137, 24);
  combo.show();
  const QImage face = combo.grab().toImage();
  EXPECT_EQ(PixelAt(face, 0, 0), 0x57759fu);  // outline RGB(87,117,159)
  EXPECT_EQ(PixelAt(face, 136, 23), 0x57759fu);
  EXPECT_EQ(PixelAt(face, 2, 2), 0xe5eff3u);     // background RGB(229,239,243)
  EXPECT_EQ(PixelAt(face, 119, 10), 0x57759fu);  // drop button outline at R - 18
  EXPECT_EQ(PixelAt(face, 121, 6), 0xffffffu);   // white drop button
  EXPECT_EQ(PixelAt(face, 126, 14), 0xe6820cu);  // chevron RGB(230,130,12)

  QImage untouched(137, 24, QImage::Format_RGB32);
  untouched.fill(Qt::black);
  {
    QPainter p(&untouched);
    combo.DrawItem(p, -1);
  }
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 137; ++x) ASSERT_EQ(PixelAt(untouched, x, y), 0u);
  }
  QImage drawn(137, 24, QImage::Format_RGB32);
  drawn.fill(Qt::black);
  {
    QPainter p(&drawn);
    combo.DrawItem(p, 0);
  }
  EXPECT_EQ(drawn, face.convertToFormat(QImage::Format_RGB32));
}

TEST_F(Controls, DropDownListAttachesOnItsFirstColourQuery) {
  vel_SkinComboBox combo(&dlg);
  combo.addItems({QStringLiteral("Word文件(.docx)"), QStringLiteral("文本文件(.txt)"),
                  QStringLiteral("图片文件(.jpg)")});
  combo.setGeometry(10, 10, 137, 24);
  combo.show();
  EXPECT_EQ(combo.m_listBox.GetSafeHwnd(), nullptr);
  // A query without a list has nothing to attach and must leave the member unattached, so that the
  // real list can still be taken later.
  combo.OnCtlColorListBox(nullptr);
  EXPECT_EQ(combo.m_listBox.GetSafeHwnd(), nullptr);
  // Opening the popup triggers the first query with a real view. From then on m_listBox is bound
  // to combo.view() and serves as its item delegate.
  combo.showPopup();
  QAbstractItemView* list = combo.m_listBox.GetSafeHwnd();
  ASSERT_EQ(list, combo.view());
  EXPECT_EQ(list->itemDelegate(), &combo.m_listBox);
  // The extra view is a child of the combo box, which deletes it. It must not replace the list
  // attached first.
  combo.OnCtlColorListBox(new QListView(&combo));  // a second query changes nothing
  EXPECT_EQ(combo.m_listBox.GetSafeHwnd(), list);
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }));
  const QImage shown = list->grab().toImage();
  const int w = shown.width(), h = shown.height();
  // Four corners and the middle of the bottom edge are sampled. Together with the different pixel
  // at (1, 1) this shows an outline one pixel wide along the window's edge.
  for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {w / 2, h - 1}}) {
    EXPECT_EQ(PixelAt(shown, x, y), 0x57759fu) << x << "," << y;  // the list's outline
  }
  EXPECT_NE(PixelAt(shown, 1, 1), 0x57759fu);
  combo.hidePopup();
}

TEST_F(Controls, ListItemColours) {
  vel_SkinComboBox combo;
  QImage img(100, 40, QImage::Format_RGB32);
  img.fill(Qt::black);
  {
    QPainter p(&img);
    combo.m_listBox.DrawItem(p, QRect(0, 0, 100, 20), true, QStringLiteral("图片文件"));
    combo.m_listBox.DrawItem(p, QRect(0, 20, 100, 20), false, QStringLiteral("文本"));
  }
  EXPECT_EQ(PixelAt(img, 3, 5), 0x849fa6u);   // focused: RGB(132,159,166)
  EXPECT_EQ(PixelAt(img, 3, 25), 0xe5eff3u);  // others: RGB(229,239,243)
  // Text pixels: the focused item's are lighter than its background, the other's darker and blue.
  int lighter = 0, darkerBlue = 0;
  for (int y = 1; y < 39; ++y) {
    for (int x = 5; x < 99; ++x) {
      const QColor c = QColor::fromRgb(img.pixel(x, y));
      if (y < 20 && c.lightness() > QColor(132, 159, 166).lightness() + 40) ++lighter;
      if (y > 20 && c.lightness() < QColor(229, 239, 243).lightness() - 60 && c.blue() > c.red()) {
        ++darkerBlue;
      }
    }
  }
  EXPECT_GT(lighter, 10);
  EXPECT_GT(darkerBlue, 10);
}

TEST_F(Controls, EditBorderAndWhoseColours) {
  vel_SkinEdit edit(&dlg);
  edit.setGeometry(10, 50, 150, 20);
  edit.show();
  // Under a dialog that colours its controls the dialog's colours win.
  dlg.m_crCtlText = RGB(64, 64, 64);
  // Set on the dialog and not on the edit box: the next grab picks the brush up, since colours are
  // asked for again when painting.
  dlg.m_hCtlBrush = QBrush(QColor(241, 241, 241));
  EXPECT_EQ(edit.Colors().text, RGB(64, 64, 64));
  EXPECT_EQ(GrabPixel(edit, 50, 10), 0xf1f1f1u);
  EXPECT_EQ(GrabPixel(edit, 0, 0), 0x404040u);  // border RGB(64,64,64)
  EXPECT_EQ(GrabPixel(edit, 149, 19), 0x404040u);
  // Once the dialog stops answering, the edit box falls back to its own text colour and white
  // background.
  dlg.m_bCtlColor = false;
  EXPECT_EQ(edit.Colors().text, RGB(13, 76, 123));
  EXPECT_EQ(GrabPixel(edit, 50, 10), 0xffffffu);
  // No border at all when switched off.
  edit.m_bBorder = false;
  // The corner and edge pixels now show the background, so the border is left out and not merely
  // drawn in another colour.
  EXPECT_EQ(GrabPixel(edit, 0, 0), 0xffffffu);
  EXPECT_EQ(GrabPixel(edit, 149, 10), 0xffffffu);
}

TEST_F(Controls, TypingRepaintsTheWholeEditBox) {
  vel_SkinEdit edit(&dlg);
  edit.setGeometry(10, 50, 150, 20);
  edit.show();
  edit.setFocus();
  struct PaintSpy : QObject {
    QRegion painted;
    bool eventFilter(QObject*, QEvent* e) override {
      // Regions are united over all paint events, because one key press may cause several.
      // Returning false lets the event go on to the edit box.
      if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
      return false;
    }
  } spy;
  // Painting still pending from show() and setFocus() is let through before the filter goes in, so
  // that it is not credited to the key press.
  QTest::qWait(20);
  edit.installEventFilter(&spy);
  QTest::keyClick(&edit, Qt::Key_A);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !spy.painted.isEmpty(); }));
  QTest::qWait(20);
  EXPECT_EQ(edit.text(), QStringLiteral("a"));
  EXPECT_TRUE(spy.painted.contains(edit.rect())) << spy.painted.boundingRect().width();
}

TEST_F(Controls, ProgressFill) {
  vel_SkinProgress bar(&dlg);
  bar.setGeometry(10, 100, 377, 28);
  bar.show();
  struct Case {
    int range, pos, filledUpToX;  // last filled column, -1 for none
  };
  // Inside the one-pixel outline 375 columns remain, 1 to 375. Range 4 at position 2 gives 187.5,
  // cut to 187, so column 187 is the last filled. A zero range fills nothing and position 25 of 10
  // stops at the full width.
  const Case cases[] = {{10, 0, -1}, {0, 5, -1}, {4, 2, 187}, {10, 10, 375}, {10, 25, 375}};
  for (const Case& c : cases) {
    bar.m_nRange = c.range;
    bar.m_nPos = c.pos;
    const QImage img = bar.grab().toImage();
    EXPECT_EQ(PixelAt(img, 0, 0), 0x1c4373u);  // outline RGB(28,67,115)
    EXPECT_EQ(PixelAt(img, 376, 27), 0x1c4373u);
    // Row 14 lies halfway down the bar, away from the outline, and is checked column by column to
    // find the exact end of the fill.
    for (int x = 1; x <= 375; ++x) {
      const std::uint32_t want = x <= c.filledUpToX ? 0x4b91b4u : 0xefefefu;
      ASSERT_EQ(PixelAt(img, x, 14), want) << c.range << "/" << c.pos << " at " << x;
    }
  }
}

TEST_F(Controls, StaticWrapsAndShowsTheHandCursor) {
  vel_SkinStatic label(&dlg);
  label.setText(QStringLiteral("当前状态: 正在转换第 12 页, 共 345 页, 请稍候"));
  label.setGeometry(10, 150, 80, 60);
  label.show();
  // Gives the bottommost row holding a pixel that is not background, or -1 for a blank label. It
  // grabs anew on each call, so it sees a changed m_nFormat.
  auto lowestTextRow = [&] {
    const QImage img = label.grab().toImage();
    int lowest = -1;
    for (int y = 0; y < img.height(); ++y) {
      for (int x = 0; x < img.width(); ++x) {
        if (PixelAt(img, x, y) != 0xe1ebeeu) lowest = y;  // not the background RGB(225,235,238)
      }
    }
    return lowest;
  };
  EXPECT_GT(lowestTextRow(), 20);  // wrapped onto further lines
  label.m_nFormat = DT_SINGLELINE;
  EXPECT_LT(lowestTextRow(), 16);  // one line only
  EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);

  // Painted by default, the static takes the dialog's colours while the dialog sets them.
  label.m_bOwnerPaint = false;
  // Pixel (78, 58) sits in the lower right corner, clear of the single line of text, so it shows
  // pure background: first the dialog's brush RGB(51,50,52), then the static's own colour.
  EXPECT_EQ(GrabPixel(label, 78, 58), 0x333234u);
  dlg.m_bCtlColor = false;
  EXPECT_EQ(GrabPixel(label, 78, 58), 0xe1ebeeu);
}

}  // namespace
