// The folder chooser on its own: preselection, the OK check with the create question, the edit
// box and the selection steering the OK button. Offscreen platform, real folders in a fresh home.
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

#include "quillon/app/settings/tests/settings_test_support.h"
#include "quillon/app/settings/vel_PathDlg.h"

using namespace settingstest;
namespace mb = platform::mb;

namespace {

const ::testing::Environment* const kPack =
    ::testing::AddGlobalTestEnvironment(new ResourcePackEnvironment);

QString q(const std::u16string& s) { return QString::fromStdU16String(s); }

QLineEdit* editOf(FolderBrowseDlg& dlg) {
  return qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_BROWSE_EDIT));
}

void clickOK(FolderBrowseDlg& dlg) { QTest::mouseClick(dlg.GetDlgItem(IDOK), Qt::LeftButton); }

class PathDlg : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(m_home.home() / "a" / "b");
    std::ofstream(m_home.home() / "note.txt") << "a file";
  }

  // Runs a chooser on initial, with act once its window is up; returns DoModal's result.
  int run(const std::u16string& initial, std::function<void(FolderBrowseDlg&)> act) {
    WhenModal<FolderBrowseDlg>(std::move(act));
    m_chooser = std::make_unique<vel_PathDlg>(u"标题", u"请选择一个文件夹", initial.c_str());
    return m_chooser->DoModal();
  }

  FreshHome m_home;
  ScriptedBoxes m_boxes;
  std::unique_ptr<vel_PathDlg> m_chooser;
};

TEST_F(PathDlg, PreselectsTheInitialFolderOrTheCurrentDirectory) {
  const std::u16string folder = m_home.path("a/b");
  const std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::current_path(m_home.home() / "a");
  // A folder that does not exist yet cannot be selected in the tree, but stands in the edit box.
  const struct {
    std::u16string initial;
    std::u16string shown;
    std::u16string selected;
  } cases[] = {{folder, folder, folder},
               {u"", m_home.path("a"), m_home.path("a")},
               {m_home.path("a/missing"), m_home.path("a/missing"), u""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(c.initial));
    run(c.initial, [&](FolderBrowseDlg& dlg) {
      EXPECT_EQ(dlg.m_strTitle, QStringLiteral("标题"));
      EXPECT_EQ(dlg.windowTitle(), QStringLiteral("标题"));
      EXPECT_EQ(skin::GetWindowText(dlg.GetDlgItem(IDC_BROWSE_PROMPT)),
                QStringLiteral("请选择一个文件夹"));
      EXPECT_TRUE(dlg.GetDlgItem(IDC_BROWSE_STATUS)->isHidden());
      QLineEdit* edit = editOf(dlg);
      ASSERT_NE(edit, nullptr);
      EXPECT_EQ(edit->text(), q(c.shown));
      EXPECT_EQ(dlg.SelectedPath(), c.selected);
      EXPECT_TRUE(dlg.IsOKEnabled());
      // The edit box spans the tree, ending 4 pixels above it.
      const QRect tree = dlg.Tree().geometry();
      EXPECT_EQ(edit->geometry(), QRect(tree.left(), tree.top() - 27, tree.width(), 23));
      QTest::keyClick(edit, Qt::Key_Escape);
    });
  }
  std::filesystem::current_path(cwd);
}

// What OK does with a typed path. Accepted paths end the chooser with 1; refused ones leave it
// open with the focus in the edit box, and Cancel then returns -1.
TEST_F(PathDlg, OkChecksTheTypedPath) {
  const struct {
    const char* name;
    std::u16string typed;
    std::deque<int> answers;
    int result;
    std::vector<unsigned> boxes;  // flags of the boxes shown, in order
  } cases[] = {
      {"the root", u"/", {}, 1, {}},
      {"an existing folder", m_home.path("a"), {}, 1, {}},
      {"two missing levels, Yes",
       m_home.path("new/level"),
       {mb::kIdYes},
       1,
       {mb::kYesNo | mb::kIconQuestion}},
      {"two missing levels, No",
       m_home.path("other/level"),
       {mb::kIdNo},
       -1,
       {mb::kYesNo | mb::kIconQuestion, mb::kOk | mb::kIconWarning}},
      {"a hidden folder",
       m_home.path(".hidden"),
       {mb::kIdYes},
       1,
       {mb::kYesNo | mb::kIconQuestion}},
      {"a relative path", u"a/b", {}, -1, {mb::kOk | mb::kIconWarning}},
      {"an invalid name", m_home.path("a/b?"), {}, -1, {mb::kOk | mb::kIconWarning}},
      {"an existing file", m_home.path("note.txt"), {}, -1, {mb::kOk | mb::kIconWarning}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_boxes.boxes.clear();
    m_boxes.answers = c.answers;
    const int rc = run(m_home.path("a/b"), [&](FolderBrowseDlg& dlg) {
      QLineEdit* edit = editOf(dlg);
      ASSERT_NE(edit, nullptr);
      edit->setText(q(c.typed));
      dlg.Tree().setFocus();
      clickOK(dlg);
      if (c.result == 1) return;
      EXPECT_TRUE(dlg.isVisible()) << "a refused path keeps the chooser open";
      EXPECT_EQ(dlg.focusWidget(), edit);
      QTest::mouseClick(dlg.GetDlgItem(IDCANCEL), Qt::LeftButton);
    });
    EXPECT_EQ(rc, c.result);
    std::vector<unsigned> flags;
    for (const auto& b : m_boxes.boxes) flags.push_back(b.flags);
    EXPECT_EQ(flags, c.boxes);
    if (rc == 1) {
      EXPECT_EQ(std::u16string(m_chooser->GetPath()), c.typed);
      EXPECT_TRUE(std::filesystem::is_directory(platform::ToUtf8(c.typed)));
    }
  }
  EXPECT_FALSE(std::filesystem::exists(m_home.home() / "other"));
}

// The OK button follows the edit box and the tree: an empty box or a selection without a local
// folder path disables it (Enter too), typing or selecting a folder enables it again.
TEST_F(PathDlg, OkFollowsTheEditBoxAndTheSelection) {
  const int rc = run(m_home.path("a"), [&](FolderBrowseDlg& dlg) {
    QLineEdit* edit = editOf(dlg);
    ASSERT_NE(edit, nullptr);
    edit->clear();
    EXPECT_FALSE(dlg.IsOKEnabled());
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible());
    QTest::keyClicks(edit, QStringLiteral("/"));
    EXPECT_TRUE(dlg.IsOKEnabled());

    // No selection, and a place that has no local path, as a network place would be.
    dlg.Tree().setCurrentIndex(QModelIndex());
    EXPECT_EQ(edit->text(), QString());
    EXPECT_FALSE(dlg.IsOKEnabled());
    ASSERT_TRUE(dlg.SetSelection(m_home.path("a/b")));
    EXPECT_EQ(edit->text(), q(m_home.path("a/b")));
    EXPECT_TRUE(dlg.IsOKEnabled());
    m_chooser->OnBrowseEvent(dlg, FolderBrowseDlg::Event::SelChanged, u"smb://server/share");
    EXPECT_EQ(edit->text(), QString());
    EXPECT_FALSE(dlg.IsOKEnabled());
    // What the box holds is exactly what OK checks: never more than the path buffer's 259.
    edit->setText(QString(300, u'x'));
    EXPECT_EQ(edit->text().size(), 259);
    edit->clear();
    QTest::keyClicks(edit, q(m_home.path("a")));
    EXPECT_TRUE(dlg.IsOKEnabled());
    QTest::keyClick(edit, Qt::Key_Return);  // Enter is OK
  });
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(std::u16string(m_chooser->GetPath()), m_home.path("a"));
  EXPECT_TRUE(m_boxes.boxes.empty());
}

TEST_F(PathDlg, CancelEscAndTheCloseButtonReturnMinusOne) {
  const std::function<void(FolderBrowseDlg&)> ways[] = {
      [](FolderBrowseDlg& d) { QTest::mouseClick(d.GetDlgItem(IDCANCEL), Qt::LeftButton); },
      [](FolderBrowseDlg& d) { QTest::keyClick(editOf(d), Qt::Key_Escape); },
      [](FolderBrowseDlg& d) { QTest::mouseClick(d.GetDlgItem(IDC_BROWSE_CLOSE), Qt::LeftButton); },
  };
  for (const auto& way : ways) EXPECT_EQ(run(m_home.path("a"), way), -1);
  EXPECT_TRUE(m_boxes.boxes.empty());
}

}  // namespace
