// vel_SkinDlg as a window: initialisation order, size and shape from the background, painting of
// the background and the clipped title, the drag band, Enter and Esc, modal runs with their owner,
// template controls and the control colours.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "quillon/skin/tests/qt_test_support.h"
#include "quillon/skin/vel_SkinDlg.h"

namespace {

using skintest::GrabPixel;
using skintest::MakeBitmap;

// Chosen apart from the key colour, the white title and the control brush RGB(51,50,52), so a
// sampled pixel shows which of them was painted.
constexpr std::uint32_t kBack = 0x203040;

// cx and cy are distances from the nearest vertical and horizontal edge, or 9 when two or more
// pixels away. A sum of at most 1 picks the corner and its two neighbours: (1, 0) gives 1 and is
// keyed, (1, 1) gives 2 and is not. Over four corners that makes 12 pixels.
bool keyedCorner(int x, int y, int W, int H) {
  const int cx = x < 2 ? x : (x >= W - 2 ? W - 1 - x : 9);
  const int cy = y < 2 ? y : (y >= H - 2 ? H - 1 - y : 9);
  return cx + cy <= 1;
}

// A dialog that attaches a background of the given size in LoadSkin and records its calls.
class TestDlg : public vel_SkinDlg {
 public:
  // A width of 0 means that LoadSkin attaches no background.
  explicit TestDlg(int tpl, int w = 300, int h = 200) : vel_SkinDlg(tpl), m_w(w), m_h(h) {}
  // The window has to go down here, while the object is still a TestDlg. Inside the base class
  // destructor virtual calls no longer reach this class, and the FreeSkin below would not run.
  ~TestDlg() override { DestroyWindow(); }

  int LoadSkin() override {
    calls.push_back("LoadSkin");
    posAtLoad = pos();
    if (m_w > 0) {
      const int W = m_w, H = m_h;
      m_imgBack.Attach(MakeBitmap(
          W, H, [=](int x, int y) { return keyedCorner(x, y, W, H) ? 0xff00ffu : kBack; }));
    }
    return 0;
  }
  int FreeSkin() override {
    calls.push_back("FreeSkin");
    const platform::HBitmap h = m_imgBack.Detach();
    if (h != platform::kNoBitmap) platform::DeleteBitmapObject(h);
    return 0;
  }
  int LayoutControls() override {
    calls.push_back("LayoutControls:" + std::to_string(width()) + "x" + std::to_string(height()));
    return 1;
  }

  std::vector<std::string> calls;
  QPoint posAtLoad;

 private:
  int m_w, m_h;
};

// Runs fn once the modal loop of the active modal widget is up.
void whenModal(std::function<void()> fn) {
  // The zero timer is queued before the caller enters DoModalEx and fires once an event loop runs,
  // which is the modal loop itself. The callback must end the dialog, or DoModalEx does not
  // return.
  QTimer::singleShot(0, [fn] { fn(); });
}

class SkinDlgTest : public ::testing::Test {
 protected:
  void SetUp() override { skintest::MoveCursorAway(); }
};

TEST_F(SkinDlgTest, InitialisationTakesSizeAndShapeAroundTheTopLeftCorner) {
  TestDlg dlg(129, 300, 200);
  ASSERT_TRUE(dlg.Create(129));
  // The template is 333 x 215 dialog units (500 x 349 pixels); the bitmap is 300 x 200.
  EXPECT_EQ(dlg.calls, (std::vector<std::string>{"LoadSkin", "LayoutControls:300x200"}));
  EXPECT_EQ(dlg.pos(), dlg.posAtLoad);
  EXPECT_EQ(dlg.size(), QSize(300, 200));
  EXPECT_EQ(dlg.m_nWidth, 300);
  EXPECT_EQ(dlg.m_nHeight, 200);
  // Only the keyed corner pixels are cut away: (0, 0) and (299, 199) lie outside the mask, while
  // (1, 1), with distance sum 2, stays inside.
  EXPECT_FALSE(dlg.mask().contains(QPoint(0, 0)));
  EXPECT_FALSE(dlg.mask().contains(QPoint(299, 199)));
  EXPECT_TRUE(dlg.mask().contains(QPoint(1, 1)));
  EXPECT_EQ(dlg.GetHelpId(), 129);
  dlg.DestroyWindow();
  EXPECT_EQ(dlg.calls.back(), "FreeSkin");
  EXPECT_TRUE(dlg.m_imgBack.IsEmpty());
}

TEST_F(SkinDlgTest, WithoutBackgroundKeepsTemplateSizeAndControlBrush) {
  TestDlg dlg(129, 0, 0);
  ASSERT_TRUE(dlg.Create(129));
  EXPECT_EQ(dlg.size(), QSize(500, 349));
  EXPECT_TRUE(dlg.mask().isEmpty());
  dlg.m_strTitle = QStringLiteral("title");      // no bitmap: no title either
  EXPECT_EQ(GrabPixel(dlg, 60, 12), 0x333234u);  // RGB(51,50,52), the control brush
  EXPECT_EQ(GrabPixel(dlg, 250, 100), 0x333234u);
}

TEST_F(SkinDlgTest, TemplateControlsAndBoundMembers) {
  QLineEdit member;
  TestDlg dlg(129);
  // Binding comes before Create, so that the template's item 1010 uses this widget instead of
  // making one of its own.
  dlg.BindControl(1010, &member);
  ASSERT_TRUE(dlg.Create(129));
  EXPECT_EQ(dlg.GetDlgItem(1010), &member);
  EXPECT_EQ(member.parentWidget(), &dlg);
  // Position and size are converted separately: 25 x 1.625 = 40.6 gives 41 and 12 x 1.625 = 19.5
  // gives 20. Converting the bottom edge, 37 units or 60 pixels, would have made the height 19.
  EXPECT_EQ(member.geometry(), QRect(90, 41, 267, 20));  // (60,25) 178 x 12 dialog units
  EXPECT_EQ(skin::GetWindowText(dlg.GetDlgItem(1014)), QStringLiteral("输出目录:"));
  EXPECT_EQ(skin::GetWindowText(dlg.GetDlgItem(1024)), QStringLiteral("转换前提示"));
  EXPECT_EQ(dlg.GetDlgItem(4711), nullptr);
  dlg.DestroyWindow();
  EXPECT_EQ(dlg.GetDlgItem(1014), nullptr);  // the template's own controls are gone
  EXPECT_EQ(member.parentWidget(), &dlg);    // the member stays with its owner

  // Built without a template id; the id passed to Create is the one reported afterwards.
  TestDlg progress(0);
  ASSERT_TRUE(progress.Create(132));
  EXPECT_FALSE(progress.isVisible());  // its template is not visible
  EXPECT_NE(qobject_cast<QProgressBar*>(progress.GetDlgItem(1022)), nullptr);
  EXPECT_EQ(progress.GetTemplateId(), 132);
}

TEST_F(SkinDlgTest, BackgroundAndTitleClippedToItsRectangle) {
  TestDlg dlg(132, 300, 200);
  ASSERT_TRUE(dlg.Create(132));
  dlg.m_nTitleX = 55;
  dlg.m_nTitleY = 13;
  // The template's controls start at y = 80; the band above them shows only the background.
  const QImage plain = dlg.grab().toImage();
  EXPECT_EQ(skintest::PixelAt(plain, 150, 60), kBack);
  for (int y = 0; y < 80; ++y) {
    // White serves as the mark of title pixels below, so the band must contain none before a title
    // is set.
    for (int x = 0; x < 300; ++x) ASSERT_EQ(skintest::PixelAt(plain, x, y) == 0xffffff, false);
  }
  // Four lines: the title rectangle (55, 13) - (300, 38) holds at most two of them.
  dlg.m_strTitle = QStringLiteral("正在转换...\n第二行\n第三行\n第四行");
  const QImage titled = dlg.grab().toImage();
  int inside = 0;
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < 300; ++x) {
      if (skintest::PixelAt(titled, x, y) != 0xffffff) continue;
      // The rectangle is half open: rows 13 to 37 belong to it, row 38 does not. Lines three and
      // four would show up below it if clipping failed.
      ASSERT_TRUE(x >= 55 && y >= 13 && y < 38) << x << "," << y;
      ++inside;
    }
  }
  EXPECT_GT(inside, 20);
}

TEST_F(SkinDlgTest, LongTitleEndsAtTheWindowEdge) {
  TestDlg dlg(132, 120, 80);
  ASSERT_TRUE(dlg.Create(132));
  dlg.m_strTitle = QStringLiteral("一个很长很长很长很长很长很长很长很长的标题");
  const QImage img = dlg.grab().toImage();
  int nearRightEdge = 0;
  // The title position is left at its default (40, 8) with height 25, hence rows 8 to 32. The last
  // 20 columns must hold some text, which shows that it runs on to the edge.
  for (int y = 8; y < 33; ++y) {
    for (int x = 100; x < 120; ++x) nearRightEdge += skintest::PixelAt(img, x, y) == 0xffffff;
  }
  EXPECT_GT(nearRightEdge, 0);  // drawn up to the edge, clipped there
  EXPECT_EQ(img.size(), QSize(120, 80));
}

TEST_F(SkinDlgTest, DragBandIncludesCaptionHeightOnly) {
  TestDlg dlg(129);
  ASSERT_TRUE(dlg.Create(129));
  dlg.move(100, 100);
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));

  const QPoint start = dlg.pos();
  // Row 25 is the last that starts a drag. The window follows the pointer's offset, from (150, 25)
  // to (180, 45), so it moves by (30, 20).
  QTest::mousePress(&dlg, Qt::LeftButton, {}, QPoint(150, 25));
  EXPECT_EQ(dlg.cursor().shape(), Qt::SizeAllCursor);
  QTest::mouseMove(&dlg, QPoint(180, 45));
  QTest::mouseRelease(&dlg, Qt::LeftButton, {}, QPoint(180, 45));
  EXPECT_EQ(dlg.pos(), start + QPoint(30, 20));

  const QPoint second = dlg.pos();
  // One row lower the same movement must leave the window where the first drag put it.
  QTest::mousePress(&dlg, Qt::LeftButton, {}, QPoint(150, 26));
  QTest::mouseMove(&dlg, QPoint(180, 46));
  QTest::mouseRelease(&dlg, Qt::LeftButton, {}, QPoint(180, 46));
  EXPECT_EQ(dlg.pos(), second);

  dlg.m_bDragMove = false;
  QTest::mousePress(&dlg, Qt::LeftButton, {}, QPoint(150, 5));
  QTest::mouseMove(&dlg, QPoint(180, 25));
  QTest::mouseRelease(&dlg, Qt::LeftButton, {}, QPoint(180, 25));
  EXPECT_EQ(dlg.pos(), second);
}

TEST_F(SkinDlgTest, EnterAndEscKeepTheDialogOpenByDefault) {
  TestDlg dlg(129);
  bool stillOpen = false;
  whenModal([&] {
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QTest::keyClick(&dlg, Qt::Key_Return);
    QTest::keyClick(&dlg, Qt::Key_Enter, Qt::KeypadModifier);
    // Sampled inside the run, because after EndDialog the window is gone and could not tell
    // whether the keys had closed it.
    stillOpen = dlg.isVisible();
    dlg.EndDialog(7);
  });
  EXPECT_EQ(dlg.DoModalEx(), 7);
  EXPECT_TRUE(stillOpen);
  EXPECT_FALSE(dlg.IsWindowCreated());
  EXPECT_EQ(dlg.calls.back(), "FreeSkin");
}

TEST_F(SkinDlgTest, EnterAndEscEndTheDialogWhenAllowed) {
  struct Case {
    Qt::Key key;
    bool ignoreOK, ignoreCancel;
    int code;
  };
  const Case cases[] = {{Qt::Key_Return, false, true, IDOK},
                        {Qt::Key_Escape, true, false, IDCANCEL}};
  for (const Case& c : cases) {
    TestDlg dlg(129);
    dlg.m_bIgnoreOK = c.ignoreOK;
    dlg.m_bIgnoreCancel = c.ignoreCancel;
    whenModal([&] {
      QTest::keyClick(&dlg, c.key);
      if (dlg.isVisible()) dlg.EndDialog(99);
    });
    EXPECT_EQ(dlg.DoModalEx(), c.code);
  }
}

TEST_F(SkinDlgTest, ModalRunDisablesOwnerAndMainWindowThenRestoresThem) {
  QWidget owner;
  QWidget mainWnd;
  owner.show();
  mainWnd.show();
  skin::SetAppMainWnd(&mainWnd);
  TestDlg dlg(129);
  // Each flag starts with the value that would fail, so a callback that never ran cannot pass for
  // success.
  bool ownerEnabled = true, mainEnabled = true, dlgEnabled = false;
  whenModal([&] {
    ownerEnabled = owner.isEnabled();
    mainEnabled = mainWnd.isEnabled();
    dlgEnabled = dlg.isEnabled() && dlg.isVisible();
    dlg.EndDialog(IDOK);
  });
  EXPECT_EQ(dlg.DoModalEx(&owner), IDOK);
  // The registered main window is a local of this test, so the global is cleared before it goes
  // out of scope.
  skin::SetAppMainWnd(nullptr);
  EXPECT_FALSE(ownerEnabled);
  EXPECT_FALSE(mainEnabled);
  EXPECT_TRUE(dlgEnabled);
  EXPECT_TRUE(owner.isEnabled());
  EXPECT_TRUE(mainWnd.isEnabled());
}

TEST_F(SkinDlgTest, ModalRunWithoutTemplateReturnsMinusOne) {
  QWidget owner;
  owner.show();
  TestDlg dlg(0);
  EXPECT_EQ(dlg.DoModalEx(&owner), -1);
  EXPECT_TRUE(owner.isEnabled());
  // An empty call list shows that the run was refused before any skin was loaded, and the owner
  // was left enabled.
  EXPECT_TRUE(dlg.calls.empty());
  TestDlg unknown(4242);
  EXPECT_EQ(unknown.DoModalEx(&owner), -1);
  EXPECT_FALSE(unknown.Create(4242));
}

TEST_F(SkinDlgTest, DialogEndedDuringInitialisationNeverEntersTheLoop) {
  class EndsEarly : public TestDlg {
   public:
    EndsEarly() : TestDlg(129) {}
    bool OnInitDialog() override {
      // The base initialisation runs first, so the dialog exists when it is ended. No callback is
      // queued to close it, so a run that still entered its loop would hang.
      vel_SkinDlg::OnInitDialog();
      EndDialog(3);
      return true;
    }
  } dlg;
  EXPECT_EQ(dlg.DoModalEx(), 3);
}

TEST_F(SkinDlgTest, ExceptionDuringTheRunGivesMinusOneAndCleansUp) {
  class Throws : public TestDlg {
   public:
    Throws() : TestDlg(129) {}
    // Layout follows LoadSkin, so by the time this throws a background is attached. The run has to
    // free it, enable the owner again and turn the exception into -1.
    int LayoutControls() override { throw std::runtime_error("layout failed"); }
  } dlg;
  QWidget owner;
  owner.show();
  EXPECT_EQ(dlg.DoModalEx(&owner), -1);
  EXPECT_TRUE(owner.isEnabled());
  EXPECT_FALSE(dlg.IsWindowCreated());
  EXPECT_EQ(dlg.calls.back(), "FreeSkin");
  EXPECT_TRUE(dlg.m_imgBack.IsEmpty());
}

TEST_F(SkinDlgTest, ControlColoursComeFromTheDialogWhileSet) {
  TestDlg dlg(129);
  ASSERT_TRUE(dlg.Create(129));
  skin::CtlColors colors;
  EXPECT_TRUE(dlg.OnCtlColor(dlg.GetDlgItem(1010), colors));
  EXPECT_EQ(colors.text, RGB(182, 182, 182));
  EXPECT_EQ(colors.brush.color(), QColor(51, 50, 52));
  // With the flag off the dialog declines the query, which leaves the choice of colours to the
  // control.
  dlg.m_bCtlColor = false;
  EXPECT_FALSE(dlg.OnCtlColor(dlg.GetDlgItem(1010), colors));
}

}  // namespace
