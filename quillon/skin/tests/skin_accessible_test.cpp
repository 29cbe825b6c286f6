// What the skinned controls tell Qt's accessibility layer, read through the same interfaces a
// screen reader's bridge reads (offscreen): roles, names from texts, tooltips and labels, states
// that follow the skin's state, the press action, the list as a table with its column titles,
// values of the bars; and the focus mark the skin draws on a focused button.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QTest>

#include "quillon/skin/SkinAccessible.h"
#include "quillon/skin/SkinButtonLogic.h"
#include "quillon/skin/SkinToolTip.h"
#include "quillon/skin/tests/qt_test_support.h"
#include "quillon/skin/vel_SkinBtn.h"
#include "quillon/skin/vel_SkinCheckBox.h"
#include "quillon/skin/vel_SkinDlg.h"
#include "quillon/skin/vel_SkinList.h"
#include "quillon/skin/vel_SkinProgress.h"
#include "quillon/skin/vel_SkinStatic.h"
#include "quillon/skin/vel_SkinSysBtn.h"

namespace {

using skintest::GrabPixel;

constexpr std::uint32_t kFrames[5] = {0x101010, 0x20a020, 0x2020c0, 0x808080, 0xff0000};

QAccessibleInterface* acc(QWidget* w) { return QAccessible::queryAccessibleInterface(w); }

class Accessible : public ::testing::Test {
 protected:
  void SetUp() override {
    skintest::MoveCursorAway();
    skin::CreateToolTipWnd();
    dlg.resize(700, 450);
    QObject::connect(&dlg, &vel_SkinDlg::commandReceived,
                     [this](int id, int) { commands.push_back(id); });
  }
  void place(vel_SkinBtn& b, int id, int x, int y, int fw = 35, int h = 18) {
    b.setParent(&dlg);
    skin::SetDlgCtrlID(&b, id);
    b.m_bStretch = false;
    ASSERT_TRUE(b.m_img.Attach(skintest::MakeStrip(fw, h, kFrames)));
    FitToFrame(b);
    b.move(x, y);
    b.setFocusPolicy(Qt::StrongFocus);
    QObject::connect(&b, &QAbstractButton::clicked, &dlg, [this, &b] {
      if (!b.inherits("vel_SkinSysBtn")) dlg.OnCommand(skin::GetDlgCtrlID(&b), BN_CLICKED, &b);
    });
  }
  void show() {
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  }

  vel_SkinDlg dlg;
  std::vector<int> commands;
};

TEST_F(Accessible, ButtonsAreNamedByTextOrTooltipAndPressLikeAClick) {
  vel_SkinSysBtn close;
  vel_SkinBtn add;
  place(close, 1013, 663, 0);
  place(add, 1000, 10, 40, 120, 100);
  add.setText(QStringLiteral("导入PDF文件"));
  show();
  ASSERT_TRUE(skin::AddToolTip(&dlg, u"关闭", 1013));
  ASSERT_TRUE(skin::AddToolTip(&dlg, u"把PDF文件导入到转换队列", 1000));

  struct Case {
    QWidget* w;
    QString name;
    QString description;  // the tooltip, unless it repeats the name
  };
  const Case cases[] = {{&close, "关闭", ""}, {&add, "导入PDF文件", "把PDF文件导入到转换队列"}};
  for (const Case& c : cases) {
    QAccessibleInterface* i = acc(c.w);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->role(), QAccessible::Button);
    EXPECT_EQ(i->text(QAccessible::Name), c.name);
    EXPECT_EQ(i->text(QAccessible::Description), c.description);
    ASSERT_NE(i->actionInterface(), nullptr);
    EXPECT_TRUE(
        i->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
  }

  // The press action and Space each give the parent one command, caption buttons included.
  acc(&close)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  acc(&add)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_TRUE(commands.empty());  // queued, as a real click arrives
  QTRY_COMPARE(commands.size(), 2u);
  EXPECT_EQ(commands, (std::vector<int>{1013, 1000}));
  commands.clear();
  for (vel_SkinBtn* b : {static_cast<vel_SkinBtn*>(&close), &add}) {
    b->setFocus();
    QTest::keyClick(b, Qt::Key_Space);
  }
  EXPECT_EQ(commands, (std::vector<int>{1013, 1000}));

  // States follow the button: pressed while down, focused, disabled (and then no press action).
  add.setFocus();
  add.setDown(true);
  EXPECT_TRUE(acc(&add)->state().pressed);
  EXPECT_TRUE(acc(&add)->state().focused);
  add.setDown(false);
  EXPECT_FALSE(acc(&add)->state().pressed);
  add.setEnabled(false);
  EXPECT_TRUE(acc(&add)->state().disabled);
  EXPECT_FALSE(acc(&add)->actionInterface()->actionNames().contains(
      QAccessibleActionInterface::pressAction()));
}

TEST_F(Accessible, FocusMarkShowsOnlyWithTheFocus) {
  vel_SkinBtn a, b;
  place(a, 1000, 10, 40, 120, 100);
  place(b, 1001, 145, 40, 120, 100);
  show();
  // The mark runs 4 pixels inside a large face; frame 0 elsewhere.
  const int inset = skin::FocusMarkInset(120, 100);
  EXPECT_EQ(inset, 4);
  auto markPixels = [&](vel_SkinBtn& btn) {
    int n = 0;
    for (int x = inset; x < 120 - inset; ++x) {
      if (GrabPixel(btn, x, inset) != kFrames[0]) ++n;
    }
    return n;
  };
  b.setFocus();
  QTRY_VERIFY(b.hasFocus());
  EXPECT_EQ(markPixels(a), 0);
  EXPECT_GT(markPixels(b), 100);  // the whole top edge, white under the dots
  EXPECT_EQ(GrabPixel(b, 60, 50), kFrames[0]);
  a.setFocus();
  QTRY_VERIFY(a.hasFocus());
  EXPECT_GT(markPixels(a), 100);
  EXPECT_EQ(markPixels(b), 0);
}

TEST_F(Accessible, CheckBoxAndLabelledControls) {
  vel_SkinCheckBox box(&dlg);
  box.setText(QStringLiteral("转换前提示"));
  box.setChecked(true);
  vel_SkinStatic label(&dlg), status(&dlg), statusLabel(&dlg);
  label.setText(QStringLiteral("转换进度:"));
  statusLabel.setText(QStringLiteral("当前状态:"));
  vel_SkinProgress bar(&dlg);
  skin::LabelControl(&label, &bar);
  skin::LabelControl(&statusLabel, &status);
  show();

  QAccessibleInterface* b = acc(&box);
  EXPECT_EQ(b->role(), QAccessible::CheckBox);
  EXPECT_EQ(b->text(QAccessible::Name), "转换前提示");
  EXPECT_TRUE(b->state().checkable);
  EXPECT_TRUE(b->state().checked);
  b->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  QTRY_VERIFY(!box.isChecked());
  EXPECT_FALSE(b->state().checked);

  // The progress bar: named by its label, its value as the percentage the bar shows.
  bar.m_nRange = 3;
  bar.m_nPos = 2;
  QAccessibleInterface* p = acc(&bar);
  EXPECT_EQ(p->role(), QAccessible::ProgressBar);
  EXPECT_EQ(p->text(QAccessible::Name), "转换进度");
  EXPECT_EQ(p->text(QAccessible::Value), "66%");
  ASSERT_NE(p->valueInterface(), nullptr);
  EXPECT_EQ(p->valueInterface()->currentValue().toInt(), 2);
  EXPECT_EQ(p->valueInterface()->maximumValue().toInt(), 3);

  // The state line reads as its text, and as its label while it shows none.
  QAccessibleInterface* s = acc(&status);
  EXPECT_EQ(s->role(), QAccessible::StaticText);
  EXPECT_EQ(s->text(QAccessible::Name), "当前状态");
  status.setText(QStringLiteral("正在转换 a.pdf"));
  EXPECT_EQ(s->text(QAccessible::Name), "正在转换 a.pdf");
}

TEST_F(Accessible, ListIsATableWithColumnTitlesRowsAndSelection) {
  auto* list = new vel_SkinList();
  list->Create(WS_VISIBLE, QRect(12, 152, 692, 286), &dlg, 1007);
  list->InitSkin(nullptr);
  list->setAccessibleName(QStringLiteral("转换队列"));
  const QStringList titles = {"文件名", "文件大小", "页数", "转换范围", "转换状态"};
  for (int c = 0; c < titles.size(); ++c) list->InsertColumn(c, titles[c], LVCFMT_LEFT, 100);
  for (const char* name : {"a.pdf", "b.pdf", "c.pdf"}) {
    list->InsertItem(0, QString::fromUtf8(name));
    list->SetItemText(0, 2, QStringLiteral("12"));
  }
  show();

  QAccessibleInterface* t = acc(list);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->role(), QAccessible::Table);
  EXPECT_EQ(t->text(QAccessible::Name), "转换队列");
  QAccessibleTableInterface* table = t->tableInterface();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->rowCount(), 3);
  EXPECT_EQ(table->columnCount(), 5);
  EXPECT_EQ(t->childCount(), 4 * 5);  // the titles, then the rows
  for (int c = 0; c < 5; ++c) {
    EXPECT_EQ(t->child(c)->role(), QAccessible::ColumnHeader);
    EXPECT_EQ(t->child(c)->text(QAccessible::Name), titles[c]);
  }
  QAccessibleInterface* cell = table->cellAt(0, 0);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->role(), QAccessible::Cell);
  EXPECT_EQ(cell->text(QAccessible::Name), "c.pdf");  // rows go in at the top
  EXPECT_EQ(t->indexOfChild(cell), 5);
  EXPECT_EQ(table->cellAt(2, 2)->text(QAccessible::Name), "12");
  QAccessibleTableCellInterface* ci = table->cellAt(1, 3)->tableCellInterface();
  ASSERT_NE(ci, nullptr);
  EXPECT_EQ(ci->rowIndex(), 1);
  EXPECT_EQ(ci->columnIndex(), 3);
  ASSERT_EQ(ci->columnHeaderCells().size(), 1);
  EXPECT_EQ(ci->columnHeaderCells().front()->text(QAccessible::Name), "转换范围");

  // Selection both ways: the list's own, and a reader selecting a row.
  list->SetItemSelected(1, true);
  EXPECT_EQ(table->selectedRows(), QList<int>{1});
  EXPECT_TRUE(table->cellAt(1, 0)->state().selected);
  EXPECT_FALSE(table->cellAt(0, 0)->state().selected);
  table->selectRow(2);
  EXPECT_TRUE(list->IsItemSelected(2));

  // After a row goes, the table has one row fewer and its cells name what is there now.
  list->DeleteItem(0);
  EXPECT_EQ(table->rowCount(), 2);
  EXPECT_EQ(table->cellAt(0, 0)->text(QAccessible::Name), "b.pdf");
  EXPECT_EQ(table->cellAt(2, 0), nullptr);

  // The bars beside the list are scroll bars with a value.
  for (vel_SkinScrollBar* bar : {static_cast<vel_SkinScrollBar*>(list->m_hScroll.data()),
                                 static_cast<vel_SkinScrollBar*>(list->m_vScroll.data())}) {
    QAccessibleInterface* b = acc(bar);
    EXPECT_EQ(b->role(), QAccessible::ScrollBar);
    EXPECT_FALSE(b->text(QAccessible::Name).isEmpty());
    ASSERT_NE(b->valueInterface(), nullptr);
    EXPECT_EQ(b->valueInterface()->currentValue().toInt(), bar->GetPos());
  }
}

}  // namespace
