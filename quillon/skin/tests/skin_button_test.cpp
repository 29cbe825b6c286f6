// Skinned buttons, caption buttons, the check box and the tooltip service on the offscreen
// platform: frames read back with grab(), hover notifications counted at the parent dialog, the
// caption button's release rule and focus hand-back.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QHelpEvent>
#include <QLineEdit>
#include <QTest>
#include <QToolTip>

#include "quillon/skin/SkinToolTip.h"
#include "quillon/skin/tests/qt_test_support.h"
#include "quillon/skin/vel_SkinBtn.h"
#include "quillon/skin/vel_SkinCheckBox.h"
#include "quillon/skin/vel_SkinDlg.h"
#include "quillon/skin/vel_SkinSysBtn.h"

namespace {

using skintest::GrabPixel;
using skintest::MakeBitmap;

// The five colours differ, so one sampled pixel tells which frame was drawn. Entries 0 to 3 are
// expected for the normal, hover, pressed and disabled states; the last, 0xff0000, is not expected
// by any test here, so seeing it means a wrong frame was picked.
constexpr std::uint32_t kFrames[5] = {0x101010, 0x20a020, 0x2020c0, 0x808080, 0xff0000};

// A shown dialog without template controls to put buttons on.
class Host : public ::testing::Test {
 protected:
  void SetUp() override {
    skintest::MoveCursorAway();
    dlg.resize(300, 200);
    dlg.show();
    // A fatal assertion in SetUp keeps the test body from running, so no test sends mouse events
    // to a window that has not been exposed yet.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    // Other notification codes are dropped, so hovers holds just the hover values in arrival
    // order: 1 on entering, 0 on leaving.
    QObject::connect(&dlg, &vel_SkinDlg::notifyReceived, [this](int /*id*/, int code, int value) {
      if (code == NM_SKINBTNHOVER) hovers.push_back(value);
    });
    QObject::connect(&dlg, &vel_SkinDlg::commandReceived,
                     [this](int id, int) { commands.push_back(id); });
  }
  // A skinned button fitted to a strip of 35 x 18 frames at (x, y).
  void place(vel_SkinBtn& b, int id, int x, int y) {
    b.setParent(&dlg);
    skin::SetDlgCtrlID(&b, id);
    // Stretching is on by default, so it must be switched off for the frame to be copied pixel for
    // pixel.
    b.m_bStretch = false;
    ASSERT_TRUE(b.m_img.Attach(skintest::MakeStrip(35, 18, kFrames)));
    // Fitting needs the strip already attached, because the size comes from the bitmap: 175 x 18
    // divided into five frames gives 35 x 18.
    FitToFrame(b);
    b.move(x, y);
    // QWidget::setParent hides the widget, so a button put on an already visible dialog needs its
    // own show().
    b.show();
  }

  // The buttons in the tests are locals parented to this dialog. They are destroyed before the
  // fixture, which takes them out of the dialog's child list before the dialog deletes its
  // remaining children.
  vel_SkinDlg dlg;
  std::vector<int> hovers;
  std::vector<int> commands;
};

TEST_F(Host, FrameFollowsHoverPressAndDisabled) {
  vel_SkinBtn b;
  place(b, 1000, 50, 50);
  EXPECT_EQ(b.size(), QSize(35, 18));
  EXPECT_EQ(GrabPixel(b, 10, 10), kFrames[0]);
  QTest::mouseMove(&b, QPoint(10, 10));
  EXPECT_TRUE(b.m_bHover);
  EXPECT_EQ(GrabPixel(b, 10, 10), kFrames[1]);
  QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(GrabPixel(b, 10, 10), kFrames[2]);  // pressed wins over hover
  // Disabling happens while the button is still pressed and hovered, so the expected frame 3
  // proves the priority and not merely the disabled state on its own.
  b.setEnabled(false);
  EXPECT_EQ(GrabPixel(b, 10, 10), kFrames[3]);  // disabled wins over both
  b.setEnabled(true);
  QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(10, 10));
  // The hover flag outlives the disabled spell: with the press released and the pointer still over
  // the button, frame 1 returns and not frame 0.
  EXPECT_EQ(GrabPixel(b, 10, 10), kFrames[1]);
  b.m_img.DeleteObject();
}

TEST_F(Host, OneToOneAndScaledByTwo) {
  // Frame pixels differ per position so scaling shows: red = x within the frame, green = y.
  auto strip = [](int x, int y) { return (std::uint32_t(x % 35) << 16) | (y << 8) | 0x40; };
  vel_SkinBtn fitted(&dlg);
  fitted.m_bStretch = false;
  ASSERT_TRUE(fitted.m_img.Attach(MakeBitmap(175, 18, strip)));
  FitToFrame(fitted);
  EXPECT_EQ(fitted.size(), QSize(35, 18));
  const QImage one = fitted.grab().toImage();
  // The last pixel of the frame, strip(34, 17) = 0x221140, would differ if the copy were shifted
  // or scaled by even one pixel.
  EXPECT_EQ(skintest::PixelAt(one, 34, 17), strip(34, 17));
  EXPECT_EQ(skintest::PixelAt(one, 7, 3), strip(7, 3));

  vel_SkinBtn big(&dlg);
  ASSERT_TRUE(big.m_bStretch);  // the default
  ASSERT_TRUE(big.m_img.Attach(MakeBitmap(175, 18, strip)));
  big.resize(70, 36);
  const QImage two = big.grab().toImage();
  // With 70 / 35 = 2 and 36 / 18 = 2 each source pixel covers a 2 x 2 block: target (69, 35) shows
  // source (34, 17). Any smoothing between neighbours would change values and fail. ASSERT stops
  // at the first of 2520 possible mismatches.
  for (int y = 0; y < 36; ++y) {
    for (int x = 0; x < 70; ++x) ASSERT_EQ(skintest::PixelAt(two, x, y), strip(x / 2, y / 2));
  }
  fitted.m_img.DeleteObject();
  big.m_img.DeleteObject();
}

TEST_F(Host, OneHoverNotificationEachWay) {
  vel_SkinBtn b;
  place(b, 1001, 50, 50);
  // Starting over the dialog makes the next move a real entry into the button; the two moves after
  // it stay inside and must add nothing to hovers.
  QTest::mouseMove(&dlg, QPoint(10, 100));
  QTest::mouseMove(&b, QPoint(5, 5));
  QTest::mouseMove(&b, QPoint(6, 7));
  QTest::mouseMove(&b, QPoint(20, 10));
  EXPECT_EQ(hovers, (std::vector<int>{1}));
  // Moving onto the parent is what makes the button see a leave, which reports 0 once and clears
  // m_bHover.
  QTest::mouseMove(&dlg, QPoint(10, 100));
  EXPECT_EQ(hovers, (std::vector<int>{1, 0}));
  EXPECT_FALSE(b.m_bHover);
  EXPECT_EQ(b.cursor().shape(), Qt::PointingHandCursor);
  b.m_img.DeleteObject();
}

TEST_F(Host, ButtonClickIsOneCommand) {
  vel_SkinBtn b;
  place(b, 1005, 50, 50);
  // Buttons bound through a template get their command connection from the dialog; here the
  // platform's click report is what QAbstractButton::clicked gives.
  QObject::connect(&b, &QAbstractButton::clicked,
                   [&] { skin::SendCommandToParent(&b, BN_CLICKED); });
  QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(commands, (std::vector<int>{1005}));
  b.m_img.DeleteObject();
}

TEST_F(Host, CaptionButtonReleaseRule) {
  vel_SkinSysBtn close;
  place(close, 1013, 263, 0);
  struct Case {
    QPoint release;
    bool command;
  };
  const Case cases[] = {{{10, 10}, true}, {{35, 9}, true},   {{35, 18}, true},
                        {{36, 9}, false}, {{10, 19}, false}, {{-1, 5}, false}};
  for (const Case& c : cases) {
    commands.clear();
    QTest::mousePress(&close, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(&close, Qt::LeftButton, {}, c.release);
    EXPECT_EQ(commands.size(), c.command ? 1u : 0u) << c.release.x() << "," << c.release.y();
    if (c.command) {
      EXPECT_EQ(commands[0], 1013);
    }
  }
  close.m_img.DeleteObject();
}

TEST_F(Host, CaptionButtonGivesTheFocusBack) {
  QLineEdit edit(&dlg);
  edit.setGeometry(10, 60, 100, 20);
  edit.show();
  dlg.activateWindow();
  edit.setFocus();
  // Window activation and focus arrive through the event loop, so the test waits for them;
  // otherwise the button would have no previous focus owner to remember.
  ASSERT_TRUE(QTest::qWaitFor([&] { return edit.hasFocus(); }));
  vel_SkinSysBtn close;
  place(close, 1013, 263, 0);
  // With StrongFocus a mouse press moves the focus to the button. The press must store the edit
  // box in m_pOldFocus before that knowledge is lost, and the release uses it to hand the focus
  // back.
  close.setFocusPolicy(Qt::StrongFocus);
  QTest::mousePress(&close, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(close.hasFocus());
  EXPECT_EQ(close.m_pOldFocus.data(), &edit);
  QTest::mouseRelease(&close, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(edit.hasFocus());
  EXPECT_EQ(commands, (std::vector<int>{1013}));  // one command, no second click report
  close.m_img.DeleteObject();
}

TEST_F(Host, CheckBoxTickHoverRingAndEllipsis) {
  vel_SkinCheckBox box(&dlg);
  box.setText(QStringLiteral("转换前提示"));
  box.setGeometry(20, 100, 120, 16);
  box.show();
  const QImage unticked = box.grab().toImage();
  EXPECT_EQ(skintest::PixelAt(unticked, 1, 2), 0x404040u);    // box outline
  EXPECT_EQ(skintest::PixelAt(unticked, 2, 6), 0xffffffu);    // inner ring, not hovered
  EXPECT_EQ(skintest::PixelAt(unticked, 6, 8), 0xeeeeeeu);    // box fill
  EXPECT_EQ(skintest::PixelAt(unticked, 100, 1), 0xe1e6ecu);  // background RGB(225,230,236)
  bool labelDrawn = false;
  for (int x = 16; x < 120 && !labelDrawn; ++x) {
    for (int y = 0; y < 16; ++y) labelDrawn |= skintest::PixelAt(unticked, x, y) != 0xe1e6ecu;
  }
  EXPECT_TRUE(labelDrawn);

  QTest::mouseMove(&box, QPoint(6, 8));
  QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(6, 8));
  EXPECT_TRUE(box.isChecked());
  const QImage ticked = box.grab().toImage();
  int tickPixels = 0;
  for (int y = 2; y < 14; ++y) {
    for (int x = 1; x < 13; ++x) tickPixels += skintest::PixelAt(ticked, x, y) == 0x469401u;
  }
  EXPECT_GT(tickPixels, 6);
  EXPECT_TRUE(box.m_bHover);
  EXPECT_EQ(skintest::PixelAt(ticked, 2, 6), 0xdcaa00u);  // hover ring RGB(220,170,0)
  QTest::mouseMove(&dlg, QPoint(250, 10));
  EXPECT_FALSE(box.m_bHover);
  EXPECT_EQ(GrabPixel(box, 2, 6), 0xffffffu);

  // Narrow: the label ends in an ellipsis and stays inside the control.
  vel_SkinCheckBox narrow(&dlg), literal(&dlg);
  const QString text = QStringLiteral("转换前提示转换前提示转换前提示");
  narrow.setText(text);
  narrow.setGeometry(0, 150, 60, 16);
  const QString elided = QFontMetrics(narrow.m_font).elidedText(text, Qt::ElideRight, 60 - 16);
  ASSERT_TRUE(elided.endsWith(QChar(0x2026)));
  literal.setText(elided);
  literal.setGeometry(0, 170, 60, 16);
  EXPECT_EQ(narrow.grab().toImage(), literal.grab().toImage());
}

TEST(SkinToolTip, ServiceRegistersControls) {
  vel_SkinDlg dlg;
  QLineEdit edit(&dlg);
  skin::SetDlgCtrlID(&edit, 1010);
  // The service lasts for the whole process, so another test may have created it already. The
  // refusal can be checked only while there is none.
  if (!skin::ToolTipWindow()) {
    EXPECT_FALSE(skin::AddToolTip(&dlg, u"更改输出目录", 1010));  // no service yet
  }
  skin::ToolTipWnd* tip = skin::CreateToolTipWnd();
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(skin::CreateToolTipWnd(), tip);  // one program-wide service
  // No control of the dialog carries id 4711, so registration fails even though the service
  // exists.
  EXPECT_FALSE(skin::AddToolTip(&dlg, u"x", 4711));
  EXPECT_TRUE(skin::AddToolTip(&dlg, u"<b>更改输出目录</b> & more", 1010));
  EXPECT_EQ(skin::ToolTipText(&edit), QStringLiteral("<b>更改输出目录</b> & more"));
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), edit.mapToGlobal(QPoint(2, 2)));
  // sendEvent delivers synchronously, so the tooltip can be checked straight after it without
  // waiting.
  QApplication::sendEvent(&edit, &help);
  EXPECT_TRUE(QToolTip::isVisible());
  // QToolTip treats text that looks like markup as rich text, so the tags must reach it escaped to
  // appear literally.
  EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("&lt;b&gt;")));  // shown as plain text
  // The tooltip is shared by the application and would otherwise stay visible into later tests.
  QToolTip::hideText();
}

}  // namespace
