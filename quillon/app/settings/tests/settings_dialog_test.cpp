// The settings dialog against a real settings file in a fresh home: what it shows, what each way
// of closing it stores (records 5, 6 and 7 read back from disk), and a folder picked with the real
// folder chooser. Offscreen platform; the resource pack is the built tessel.dat.
#include <QTest>

#include "quillon/app/settings/CDlgSetting.h"
#include "quillon/app/settings/tests/settings_test_support.h"
#include "quillon/app/settings/vel_PathDlg.h"
#include "quillon/skin/SkinToolTip.h"

using namespace settingstest;

namespace {

const ::testing::Environment* const kPack =
    ::testing::AddGlobalTestEnvironment(new ResourcePackEnvironment);

class SettingDialog : public ::testing::Test {
 protected:
  // Opens a dialog, runs act once it is up, and returns DoModalEx's result.
  int run(std::function<void(CDlgSetting&)> act) {
    WhenModal<CDlgSetting>(std::move(act));
    CDlgSetting dlg;
    return dlg.DoModalEx(nullptr);
  }
  std::u16string documentsFolder() const { return m_home.path("Documents/Quillon"); }

  FreshHome m_home;
  ScriptedBoxes m_boxes;
};

QString q(const std::u16string& s) { return QString::fromStdU16String(s); }

TEST_F(SettingDialog, OpensOnTheFirstRunDefaultsWithItsSkinTextsAndLayout) {
  const int rc = run([&](CDlgSetting& dlg) {
    EXPECT_EQ(dlg.size(), QSize(500, 350));
    EXPECT_EQ(dlg.m_strTitle, QStringLiteral("设置"));
    EXPECT_EQ(dlg.m_edtOutDir.text(), q(documentsFolder()));
    ASSERT_EQ(dlg.m_cmbOutType.count(), 3);
    EXPECT_EQ(dlg.m_cmbOutType.itemText(0), QStringLiteral("Word文件(.docx)"));
    EXPECT_EQ(dlg.m_cmbOutType.itemText(1), QStringLiteral("文本文件(.txt)"));
    EXPECT_EQ(dlg.m_cmbOutType.itemText(2), QStringLiteral("图片文件(.jpg)"));
    EXPECT_EQ(dlg.m_cmbOutType.currentIndex(), 0);
    EXPECT_TRUE(dlg.m_chkPrompt.isChecked());

    const struct {
      QWidget* w;
      QPoint at;
      const char16_t* tip;
    } controls[] = {
        {&dlg.m_btnClose, {463, 0}, u"关闭"},           {&dlg.m_cmbOutType, {105, 80}, nullptr},
        {&dlg.m_edtOutDir, {105, 50}, nullptr},         {&dlg.m_chkPrompt, {32, 114}, nullptr},
        {&dlg.m_btnOutDir, {425, 48}, u"更改输出目录"}, {&dlg.m_btnOK, {289, 300}, u"确定"},
        {&dlg.m_btnCancel, {387, 300}, u"取消"},        {&dlg.m_stcOutDir, {32, 54}, nullptr},
        {&dlg.m_stcOutType, {32, 84}, nullptr},
    };
    for (const auto& c : controls) {
      EXPECT_EQ(c.w->pos(), c.at) << c.w->metaObject()->className();
      if (c.tip != nullptr) {
        EXPECT_EQ(skin::ToolTipText(c.w), QString::fromUtf16(c.tip));
      }
    }
    EXPECT_EQ(dlg.m_stcOutDir.size(), QSize(70, 16));
    EXPECT_EQ(dlg.m_stcOutDir.text(), QStringLiteral("输出目录:"));
    EXPECT_EQ(dlg.m_chkPrompt.text(), QStringLiteral("转换前提示"));
    // Skinned buttons are one frame of their strips; the frame is the dialog background's shape.
    EXPECT_FALSE(dlg.m_btnOK.m_img.IsEmpty());
    EXPECT_EQ(dlg.m_btnOK.width() * 5, dlg.m_btnOK.m_img.Width());
    EXPECT_FALSE(dlg.mask().isEmpty());
    EXPECT_EQ(dlg.m_stcOutType.m_crText, RGB(64, 64, 64));
    EXPECT_EQ(dlg.m_edtOutDir.m_crBorder, RGB(91, 147, 209));
    dlg.OnCommand(IDCANCEL, BN_CLICKED, nullptr);
  });
  EXPECT_EQ(rc, IDCANCEL);
  EXPECT_TRUE(m_boxes.boxes.empty());
}

TEST(SettingDialogHome, OpensOnALocalisedDocumentsFolder) {
  FreshHome home("XDG_DOCUMENTS_DIR=\"$HOME/文档\"\n");
  WhenModal<CDlgSetting>([&](CDlgSetting& dlg) {
    EXPECT_EQ(dlg.m_edtOutDir.text(), q(home.path("文档/Quillon")));
    dlg.OnCommand(IDCANCEL, BN_CLICKED, nullptr);
  });
  CDlgSetting dlg;
  EXPECT_EQ(dlg.DoModalEx(nullptr), IDCANCEL);
  EXPECT_TRUE(std::filesystem::is_directory(home.home() / "文档" / "Quillon"));
}

// A settings file that cannot be read (its folder is gone, or it holds no valid image) leaves the
// presets; OK then fails to write without a word and the dialog still closes.
TEST_F(SettingDialog, UnreadableSettingsShowThePresets) {
  const fs::path garbage = m_home.home() / "garbage.cfg";
  std::ofstream(garbage) << "not a settings image";
  for (const fs::path& cfg : {m_home.home() / "gone" / "quillon.cfg", garbage}) {
    SCOPED_TRACE(cfg.string());
    ConfigFile::SetProcessPath(platform::ToUtf16(cfg.string()));
    const int rc = run([&](CDlgSetting& dlg) {
      EXPECT_EQ(dlg.m_edtOutDir.text(), QString());
      EXPECT_EQ(dlg.m_cmbOutType.currentIndex(), 0);
      EXPECT_TRUE(dlg.m_chkPrompt.isChecked());
      QTest::mouseClick(&dlg.m_btnOK, Qt::LeftButton);
    });
    EXPECT_EQ(rc, IDOK);
  }
  EXPECT_FALSE(fs::exists(m_home.home() / "gone"));
  EXPECT_TRUE(m_boxes.boxes.empty());
}

// Every way to close the dialog after choosing JPEG, unticking the prompt and typing a folder:
// OK and Enter store the type and the flag, the others store nothing, and the typed folder is
// never stored.
TEST_F(SettingDialog, EachWayOfClosingStoresExactlyWhatItShould) {
  const struct {
    const char* name;
    std::function<void(CDlgSetting&)> close;
    int code;
    bool stores;
  } ways[] = {
      {"Enter in the edit box",
       [](CDlgSetting& d) { QTest::keyClick(&d.m_edtOutDir, Qt::Key_Return); }, IDOK, true},
      {"Cancel button", [](CDlgSetting& d) { QTest::mouseClick(&d.m_btnCancel, Qt::LeftButton); },
       IDCANCEL, false},
      {"Esc", [](CDlgSetting& d) { QTest::keyClick(&d.m_edtOutDir, Qt::Key_Escape); }, IDCANCEL,
       false},
      {"close button", [](CDlgSetting& d) { QTest::mouseClick(&d.m_btnClose, Qt::LeftButton); },
       IDCANCEL, false},
      {"window close request", [](CDlgSetting& d) { d.close(); }, IDCANCEL, false},
      {"OK button", [](CDlgSetting& d) { QTest::mouseClick(&d.m_btnOK, Qt::LeftButton); }, IDOK,
       true},
  };
  const std::u16string stored = documentsFolder();
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    const std::int32_t zero = 0, one = 1;
    ConfigFile::WriteRecord(ConfigFile::ProcessPath(), ConfigFile::kRecOutputType, 4, &zero);
    ConfigFile::WriteRecord(ConfigFile::ProcessPath(), ConfigFile::kRecPrompt, 4, &one);
    const int rc = run([&](CDlgSetting& dlg) {
      dlg.m_cmbOutType.setCurrentIndex(2);
      QTest::mouseClick(&dlg.m_chkPrompt, Qt::LeftButton);
      EXPECT_FALSE(dlg.m_chkPrompt.isChecked());
      dlg.m_edtOutDir.setFocus();
      dlg.m_edtOutDir.selectAll();
      QTest::keyClicks(&dlg.m_edtOutDir, QStringLiteral("/tmp/typed"));
      way.close(dlg);
    });
    EXPECT_EQ(rc, way.code);
    EXPECT_EQ(ReadIntRecord(ConfigFile::kRecOutputType), way.stores ? 2 : 0);
    EXPECT_EQ(ReadIntRecord(ConfigFile::kRecPrompt), way.stores ? 0 : 1);
    EXPECT_EQ(ReadFolderRecord(), stored);
  }
  // The next opening (after the OK above) shows what is stored, not what was typed.
  run([&](CDlgSetting& dlg) {
    EXPECT_EQ(dlg.m_edtOutDir.text(), q(stored));
    EXPECT_EQ(dlg.m_cmbOutType.currentIndex(), 2);
    EXPECT_FALSE(dlg.m_chkPrompt.isChecked());
    dlg.OnCommand(IDCANCEL, BN_CLICKED, nullptr);
  });
}

// A folder picked with the chooser is stored before the dialog ends, so Cancel keeps it; the
// pick moves the opened values back into the combo box and the check box.
TEST_F(SettingDialog, APickedFolderIsStoredAtOnceAndResetsTheOtherControls) {
  const std::u16string picked = m_home.path("输出/PDF");
  m_boxes.answers = {platform::mb::kIdYes};
  const int rc = run([&](CDlgSetting& dlg) {
    dlg.m_cmbOutType.setCurrentIndex(1);
    QTest::mouseClick(&dlg.m_chkPrompt, Qt::LeftButton);
    WhenModal<FolderBrowseDlg>([&](FolderBrowseDlg& chooser) {
      EXPECT_EQ(chooser.m_strTitle, QStringLiteral("BrennockPDF转换成WORD转换器"));
      EXPECT_EQ(skin::GetWindowText(chooser.GetDlgItem(IDC_BROWSE_PROMPT)),
                QStringLiteral("请选择一个文件夹"));
      auto* edit = qobject_cast<QLineEdit*>(chooser.GetDlgItem(IDC_BROWSE_EDIT));
      ASSERT_NE(edit, nullptr);
      EXPECT_EQ(edit->text(), q(documentsFolder()));
      edit->setText(q(picked));
      QTest::mouseClick(chooser.GetDlgItem(IDOK), Qt::LeftButton);
    });
    QTest::mouseClick(&dlg.m_btnOutDir, Qt::LeftButton);
    // Back from the chooser: the folder is on disk already, the other controls are reset.
    EXPECT_EQ(ReadFolderRecord(), picked);
    EXPECT_EQ(dlg.m_edtOutDir.text(), q(picked));
    EXPECT_EQ(dlg.m_cmbOutType.currentIndex(), 0);
    EXPECT_TRUE(dlg.m_chkPrompt.isChecked());
    dlg.m_cmbOutType.setCurrentIndex(2);
    QTest::mouseClick(&dlg.m_btnCancel, Qt::LeftButton);
  });
  EXPECT_EQ(rc, IDCANCEL);
  ASSERT_EQ(m_boxes.boxes.size(), 1u);  // the create question, captioned with the product title
  EXPECT_EQ(m_boxes.boxes[0].caption, u"BrennockPDF转换成WORD转换器");
  EXPECT_TRUE(std::filesystem::is_directory(m_home.home() / "输出" / "PDF"));
  EXPECT_EQ(ReadFolderRecord(), picked);
  EXPECT_EQ(ReadIntRecord(ConfigFile::kRecOutputType), 0);
  EXPECT_EQ(ReadIntRecord(ConfigFile::kRecPrompt), 1);
}

TEST_F(SettingDialog, ACancelledChooserChangesNothing) {
  const int rc = run([&](CDlgSetting& dlg) {
    dlg.m_cmbOutType.setCurrentIndex(1);
    WhenModal<FolderBrowseDlg>([&](FolderBrowseDlg& chooser) {
      auto* edit = qobject_cast<QLineEdit*>(chooser.GetDlgItem(IDC_BROWSE_EDIT));
      ASSERT_NE(edit, nullptr);
      edit->setText(QStringLiteral("/"));
      QTest::keyClick(edit, Qt::Key_Escape);
    });
    QTest::mouseClick(&dlg.m_btnOutDir, Qt::LeftButton);
    EXPECT_EQ(dlg.m_edtOutDir.text(), q(documentsFolder()));
    EXPECT_EQ(dlg.m_cmbOutType.currentIndex(), 1);
    QTest::mouseClick(&dlg.m_btnOK, Qt::LeftButton);
  });
  EXPECT_EQ(rc, IDOK);
  EXPECT_EQ(ReadFolderRecord(), documentsFolder());
  EXPECT_EQ(ReadIntRecord(ConfigFile::kRecOutputType), 1);
}

}  // namespace
