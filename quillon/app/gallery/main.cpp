// skin-gallery: the skin library under a real window system. It starts the resource-pack client
// (tessel.dat next to the program), opens three skinned dialogs - the main window's template 102
// on mwnd.bmp, the progress dialog's template 132 on ndlg_w500h230.bmp and the program's own
// settings dialog (template 129 on ndlg_w500h350.bmp, reading the settings file of the account
// and making it as a first run would) - with their skinned buttons and every plain skinned
// control, and can put chosen controls into a state for screenshots:
//
//   skin-gallery [--hover DLG:ID] [--press DLG:ID] [--disable DLG:ID] [--check DLG:ID]
//                [--popup] [--tooltip DLG:ID] [--exit-after MS] [--list ROWS,STEPS,SELECT]
//                [--chooser X,Y]
//
// --chooser presses the settings dialog's folder button, which opens the folder chooser, and
// moves the chooser to X,Y so that both dialogs show.
// DLG is main, progress or setting; ID a template control ID, or for the controls the gallery adds
// 2001 check box, 2002 combo box, 2003 edit box, 2004 progress bar, 2005 static. --hover moves the
// real pointer onto the control, --press holds a button down, --popup drops the settings combo box
// down, --tooltip shows the control's registered tooltip. Exit status 2 when the resource pack
// cannot be loaded.
#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "quillon/app/CDlgConvPrgs.h"
#include "quillon/app/gallery/QueueListDemo.h"
#include "quillon/app/res/ResourceIds.h"
#include "quillon/app/settings/CDlgSetting.h"
#include "quillon/app/settings/SkinResource.h"
#include "quillon/app/settings/vel_PathDlg.h"
#include "quillon/services/ConfigFile.h"
#include "quillon/services/ResourceClient.h"
#include "quillon/skin/SkinToolTip.h"
#include "quillon/skin/vel_SkinBtn.h"
#include "quillon/skin/vel_SkinCheckBox.h"
#include "quillon/skin/vel_SkinComboBox.h"
#include "quillon/skin/vel_SkinDlg.h"
#include "quillon/skin/vel_SkinEdit.h"
#include "quillon/skin/vel_SkinProgress.h"
#include "quillon/skin/vel_SkinStatic.h"
#include "quillon/skin/vel_SkinSysBtn.h"

namespace {

// --- the resource pack, as the program's dialogs use it ---

using settings::AttachButtonStrip;
using settings::FreeSkinBitmap;
using settings::LoadSkinBitmap;

void addTip(QWidget* dlg, int ctrlId, std::int32_t textId) {
  settings::AddResToolTip(dlg, ctrlId, textId);
}

// --- the main window's template 102 ---

class MainGallery : public vel_SkinDlg {
 public:
  MainGallery() : vel_SkinDlg(skin::IDD_QUILLON_DIALOG) {
    for (auto& [id, button] : buttons()) BindControl(id, button);
    BindControl(res::kCtlQueue, &m_note);
  }
  ~MainGallery() override { DestroyWindow(); }

  int LoadSkin() override {
    m_imgBack.Attach(LoadSkinBitmap(res::kBmpMainWindow));
    AttachButtonStrip(m_btnHelp, res::kBmpHelp);
    AttachButtonStrip(m_btnMin, res::kBmpMinimize);
    AttachButtonStrip(m_btnClose, res::kBmpClose);
    AttachButtonStrip(m_btnAdd, res::kBmpAdd);
    AttachButtonStrip(m_btnConvert, res::kBmpConvert);
    AttachButtonStrip(m_btnRemove, res::kBmpRemove);
    AttachButtonStrip(m_btnEmpty, res::kBmpEmpty);
    AttachButtonStrip(m_btnSetting, res::kBmpSetting);
    AttachButtonStrip(m_btnService, res::kBmpService);
    return 0;
  }
  int FreeSkin() override {
    FreeSkinBitmap(m_imgBack);
    for (auto& [id, button] : buttons()) FreeSkinBitmap(button->m_img);
    return 0;
  }
  int LayoutControls() override {
    const int w = width();
    m_btnHelp.move(w - 95, 0);
    m_btnMin.move(w - 66, 0);
    m_btnClose.move(w - 37, 0);
    m_btnAdd.move(10, 40);
    m_btnConvert.move(145, 40);
    m_btnRemove.move(305, 85);
    m_btnEmpty.move(385, 85);
    m_btnSetting.move(465, 85);
    m_btnService.move(545, 85);
    // The queue list's place shows the plain controls instead.
    m_note.setGeometry(40, 190, 300, 44);
    m_check.setGeometry(40, 246, 200, 16);
    m_combo.setGeometry(40, 274, 160, 24);
    m_edit.setGeometry(40, 310, 300, 22);
    m_progress.setGeometry(40, 346, 620, 28);
    m_status.setGeometry(40, 386, 620, 16);
    return 1;
  }
  bool OnInitDialog() override {
    m_check.setParent(this);
    m_combo.setParent(this);
    m_edit.setParent(this);
    m_progress.setParent(this);
    m_status.setParent(this);
    vel_SkinDlg::OnInitDialog();
    // IDs for the controls the template does not have, so scenes can name them.
    skin::SetDlgCtrlID(&m_check, 2001);
    skin::SetDlgCtrlID(&m_combo, 2002);
    skin::SetDlgCtrlID(&m_edit, 2003);
    skin::SetDlgCtrlID(&m_progress, 2004);
    skin::SetDlgCtrlID(&m_status, 2005);
    m_note.setText(QStringLiteral(
        "vel_SkinStatic: 默认格式 DT_WORDBREAK, 长文本自动换行; 鼠标移上去显示手形光标。"));
    m_check.setText(QStringLiteral("vel_SkinCheckBox 转换前提示"));
    m_check.setChecked(true);
    m_combo.addItems({QStringLiteral("Word文件(.docx)"), QStringLiteral("文本文件(.txt)"),
                      QStringLiteral("图片文件(.jpg)")});
    m_edit.setText(QStringLiteral("/home/user/文档/Quillon"));
    m_edit.m_crBorder = RGB(91, 147, 209);
    m_progress.m_nRange = 10;
    m_progress.m_nPos = 6;
    m_status.setText(QStringLiteral("vel_SkinProgress: m_nRange 10, m_nPos 6"));
    m_status.m_nFormat = DT_SINGLELINE | DT_VCENTER;
    for (QWidget* w :
         std::initializer_list<QWidget*>{&m_check, &m_combo, &m_edit, &m_progress, &m_status}) {
      w->show();
    }
    const std::pair<int, std::int32_t> tips[] = {
        {res::kCtlHelp, res::kTipHelp},       {res::kCtlMinimize, res::kTipMinimize},
        {res::kCtlClose, res::kTipClose},     {res::kCtlAdd, res::kTipAdd},
        {res::kCtlConvert, res::kTipConvert}, {res::kCtlRemove, res::kTipRemove},
        {res::kCtlEmpty, res::kTipEmpty},     {res::kCtlSetting, res::kTipSetting},
        {res::kCtlService, res::kTipService}};
    for (auto [id, textId] : tips) addTip(this, id, textId);
    return true;
  }
  bool OnCommand(int id, int code, QWidget* sender) override {
    if (id == res::kCtlClose) QCoreApplication::exit(0);
    if (id == res::kCtlMinimize) showMinimized();
    return vel_SkinDlg::OnCommand(id, code, sender);
  }

  vel_SkinSysBtn m_btnHelp, m_btnMin, m_btnClose;
  vel_SkinBtn m_btnAdd, m_btnConvert, m_btnRemove, m_btnEmpty, m_btnSetting, m_btnService;
  vel_SkinStatic m_note;
  vel_SkinCheckBox m_check;
  vel_SkinComboBox m_combo;
  vel_SkinEdit m_edit;
  vel_SkinProgress m_progress;
  vel_SkinStatic m_status;

 private:
  std::vector<std::pair<int, vel_SkinBtn*>> buttons() {
    return {{res::kCtlHelp, &m_btnHelp},       {res::kCtlMinimize, &m_btnMin},
            {res::kCtlClose, &m_btnClose},     {res::kCtlAdd, &m_btnAdd},
            {res::kCtlConvert, &m_btnConvert}, {res::kCtlRemove, &m_btnRemove},
            {res::kCtlEmpty, &m_btnEmpty},     {res::kCtlSetting, &m_btnSetting},
            {res::kCtlService, &m_btnService}};
  }
};

// --- the progress dialog: the program's own, with a check box added for the gallery ---

class ProgressGallery : public CDlgConvPrgs {
 public:
  ~ProgressGallery() override { DestroyWindow(); }

  int LayoutControls() override {
    CDlgConvPrgs::LayoutControls();
    m_check.setGeometry(23, 186, 200, 16);
    return 1;
  }
  bool OnInitDialog() override {
    m_check.setParent(this);
    skin::SetDlgCtrlID(&m_check, 2001);
    CDlgConvPrgs::OnInitDialog();
    m_check.m_crBack = RGB(241, 241, 241);
    m_check.m_crText = RGB(64, 64, 64);
    m_check.setText(QStringLiteral("完成后打开输出目录"));
    m_check.show();
    m_progress.m_nRange = 48;
    m_progress.m_nPos = 17;
    m_stcStatus.setText(QStringLiteral("正在转换 年度报告.pdf 第 17 页 (共 48 页)"));
    return true;
  }

  vel_SkinCheckBox m_check;
};

// --- the settings dialog: the program's own, with a progress bar added for the gallery ---

class SettingGallery : public CDlgSetting {
 public:
  int LayoutControls() override {
    CDlgSetting::LayoutControls();
    m_progress.setGeometry(32, 248, 436, 20);
    return 1;
  }
  bool OnInitDialog() override {
    m_progress.setParent(this);
    skin::SetDlgCtrlID(&m_progress, 2004);
    CDlgSetting::OnInitDialog();
    m_progress.m_nRange = 3;
    m_progress.m_nPos = 1;
    m_progress.m_nBarBrush = 1;
    m_progress.show();
    return true;
  }

  vel_SkinProgress m_progress;
};

struct Target {
  std::string dlg;
  int id = 0;
};

bool parseTarget(const char* arg, Target& out) {
  const std::string s(arg);
  const auto colon = s.find(':');
  if (colon == std::string::npos) return false;
  out.dlg = s.substr(0, colon);
  out.id = std::atoi(s.c_str() + colon + 1);
  return out.id != 0;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::vector<Target> hover, press, disable, check, tooltip;
  bool popup = false;
  int exitAfter = 0;
  bool chooser = false;
  int chooserX = 0, chooserY = 0;
  int listRows = -1, listSteps = 0, listSelect = -1;  // --list: the queue list in the main window
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    Target t;
    auto next = [&](std::vector<Target>& into) {
      if (i + 1 < argc && parseTarget(argv[i + 1], t)) {
        into.push_back(t);
        ++i;
        return true;
      }
      return false;
    };
    bool ok = true;
    if (a == "--hover") {
      ok = next(hover);
    } else if (a == "--press") {
      ok = next(press);
    } else if (a == "--disable") {
      ok = next(disable);
    } else if (a == "--check") {
      ok = next(check);
    } else if (a == "--tooltip") {
      ok = next(tooltip);
    } else if (a == "--list" && i + 1 < argc) {
      ok = std::sscanf(argv[++i], "%d,%d,%d", &listRows, &listSteps, &listSelect) >= 1;
    } else if (a == "--chooser" && i + 1 < argc) {
      chooser = std::sscanf(argv[++i], "%d,%d", &chooserX, &chooserY) == 2;
      ok = chooser;
    } else if (a == "--popup") {
      popup = true;
    } else if (a == "--exit-after" && i + 1 < argc) {
      exitAfter = std::atoi(argv[++i]);
    } else {
      ok = false;
    }
    if (!ok) {
      std::fprintf(stderr, "skin-gallery: bad argument %s\n", a.c_str());
      return 1;
    }
  }

  if (ResourceClient::StartUp() != 1 || !ResourceClient::ResMgr()) {
    std::fprintf(stderr, "skin-gallery: the resource pack tessel.dat could not be loaded\n");
    ResourceClient::ShutDown();
    return 2;
  }
  skin::CreateToolTipWnd();
  ConfigFile::SetProcessPath(ConfigFile::DefaultPath());
  ConfigFile::ApplyFirstRunDefaults(ConfigFile::ProcessPath());

  // A plain backdrop, so the rounded corners show against something other than the root window.
  QWidget backdrop;
  backdrop.setWindowFlags(Qt::FramelessWindowHint);
  backdrop.setStyleSheet(QStringLiteral("background: #5d6b7a;"));
  backdrop.setGeometry(QGuiApplication::primaryScreen()->geometry());
  backdrop.show();

  int rc = 0;
  {
    MainGallery mainDlg;
    ProgressGallery progressDlg;
    SettingGallery settingDlg;
    skin::SetAppMainWnd(&mainDlg);
    mainDlg.Create(skin::IDD_QUILLON_DIALOG);
    if (listRows >= 0) AddQueueListDemo(&mainDlg, listRows, listSteps, listSelect);
    progressDlg.Create(skin::IDD_DLG_CONVPRGS, &mainDlg);
    settingDlg.Create(skin::IDD_DLG_SETTING);
    mainDlg.move(16, 16);
    progressDlg.move(736, 16);
    settingDlg.move(736, 266);
    for (QWidget* w : std::initializer_list<QWidget*>{&mainDlg, &progressDlg, &settingDlg}) {
      w->show();
    }
    const std::map<std::string, vel_SkinDlg*> dialogs = {
        {"main", &mainDlg}, {"progress", &progressDlg}, {"setting", &settingDlg}};
    auto find = [&](const Target& t) -> QWidget* {
      const auto it = dialogs.find(t.dlg);
      return it == dialogs.end() ? nullptr : it->second->GetDlgItem(t.id);
    };
    for (const Target& t : disable) {
      if (QWidget* w = find(t)) w->setEnabled(false);
    }
    for (const Target& t : press) {
      if (auto* b = qobject_cast<QAbstractButton*>(find(t))) b->setDown(true);
    }
    for (const Target& t : check) {
      if (auto* b = qobject_cast<QAbstractButton*>(find(t))) b->setChecked(!b->isChecked());
    }
    // Pointer, pop-up and tooltip once the windows are mapped, one after the other so that the
    // pointer's own events have been handled before the pop-up and the tooltip appear.
    QTimer::singleShot(400, [&] {
      for (const Target& t : hover) {
        // Near the bottom-right corner, so the tooltip that follows opens below the control.
        if (QWidget* w = find(t)) {
          QCursor::setPos(w->mapToGlobal(QPoint(w->width() * 3 / 4, w->height() - 3)));
        }
      }
    });
    QTimer::singleShot(700, [&] {
      if (popup) settingDlg.m_cmbOutType.showPopup();
    });
    QTimer::singleShot(1000, [&] {
      for (const Target& t : tooltip) {
        if (QWidget* w = find(t)) {
          QToolTip::showText(w->mapToGlobal(QPoint(w->width() / 2, w->height() + 4)),
                             Qt::convertFromPlainText(skin::ToolTipText(w), Qt::WhiteSpaceNormal),
                             w);
        }
      }
    });
    if (chooser) {
      QTimer::singleShot(400, [&] {
        QTimer::singleShot(300, [&] {
          if (auto* w = qobject_cast<FolderBrowseDlg*>(QApplication::activeModalWidget())) {
            w->move(chooserX, chooserY);
          }
        });
        settingDlg.OnCommand(IDC_BTN_OUTDIR, BN_CLICKED, nullptr);
      });
    }
    if (exitAfter > 0) QTimer::singleShot(exitAfter, &app, [] { QCoreApplication::exit(0); });
    rc = app.exec();
    settingDlg.DestroyWindow();
    progressDlg.DestroyWindow();
    mainDlg.DestroyWindow();
    skin::SetAppMainWnd(nullptr);
  }
  ResourceClient::ShutDown();
  return rc;
}
