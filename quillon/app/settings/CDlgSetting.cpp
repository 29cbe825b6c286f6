// The settings dialog. Every read and write goes straight to the settings file, so the dialog
// holds nothing another reader could miss.
#include "quillon/app/settings/CDlgSetting.h"

#include <cstdint>

#include "common/paths.h"
#include "platform/utf.h"
#include "quillon/app/settings/SkinResource.h"
#include "quillon/app/settings/vel_PathDlg.h"
#include "quillon/services/ConfigFile.h"
#include "quillon/services/ResourceClient.h"
#include "quillon/services/TextList.h"
#include "quillon/skin/DlgTemplate.h"
#include "quillon/skin/QtSkinCanvas.h"
#include "quillon/skin/SkinAccessible.h"
#include "quillon/skin/SkinToolTip.h"

namespace {

using namespace settings;

QBrush brushOf(COLORREF c) { return QBrush(skin::ToQColor(c)); }

}  // namespace

// Ties the member controls to the template's IDs, the same IDs that OnCommand tests and the
// tooltips are registered under.
CDlgSetting::CDlgSetting(QWidget* pParent) : vel_SkinDlg(skin::IDD_DLG_SETTING, pParent) {
  m_nTitleX = 55;
  m_nTitleY = 13;
  m_crCtlText = kDarkText;
  m_hCtlBrush = brushOf(kLightBack);
  BindControl(IDC_COMBO_OUTTYPE, &m_cmbOutType);
  BindControl(IDC_BTN_CLOSE, &m_btnClose);
  BindControl(IDC_STATIC_OUTDIR, &m_stcOutDir);
  BindControl(IDC_EDIT_OUTDIR, &m_edtOutDir);
  BindControl(IDC_STATIC_OUTTYPE, &m_stcOutType);
  BindControl(IDC_CHECK_PROMPT, &m_chkPrompt);
  BindControl(IDC_BTN_OUTDIR, &m_btnOutDir);
  BindControl(IDOK, &m_btnOK);
  BindControl(IDCANCEL, &m_btnCancel);
}

// The window goes while the member controls still exist and virtual calls still reach this class's
// overrides; by the time the base destructor runs, neither holds.
CDlgSetting::~CDlgSetting() { DestroyWindow(); }

int CDlgSetting::LoadSkin() {
  m_imgBack.Attach(LoadSkinBitmap(res::kBmpDialog500x350));
  AttachButtonStrip(m_btnClose, res::kBmpClose);
  AttachButtonStrip(m_btnOutDir, res::kBmpOpenFolder);
  AttachButtonStrip(m_btnOK, res::kBmpOK);
  AttachButtonStrip(m_btnCancel, res::kBmpCancel);
  return 0;
}

int CDlgSetting::FreeSkin() {
  FreeSkinBitmap(m_imgBack);
  // The close button is of a derived type, so its pointer is cast to give the braced list a single
  // element type.
  for (vel_SkinBtn* b :
       {static_cast<vel_SkinBtn*>(&m_btnClose), &m_btnOutDir, &m_btnOK, &m_btnCancel}) {
    FreeSkinBitmap(b->m_img);
  }
  return 0;
}

int CDlgSetting::LayoutControls() {
  // Measured from the right edge: in a window 500 pixels wide the button starts at x = 463.
  m_btnClose.move(width() - 37, 0);
  m_cmbOutType.move(105, 80);
  m_edtOutDir.move(105, 50);
  m_chkPrompt.move(32, 114);
  m_btnOutDir.move(425, 48);
  m_btnOK.move(289, 300);
  m_btnCancel.move(387, 300);
  m_stcOutDir.setGeometry(32, 54, 70, 16);
  m_stcOutType.setGeometry(32, 84, 70, 16);
  return 1;
}

bool CDlgSetting::OnInitDialog() {
  vel_SkinDlg::OnInitDialog();

  const std::u16string& cfg = ConfigFile::ProcessPath();
  char16_t folder[kMaxPath] = {};
  ConfigFile::ReadOutputFolder(cfg, folder, sizeof folder);
  m_strOutDir =
      QString::fromUtf16(folder, static_cast<qsizetype>(platform::BoundedLength(folder, kMaxPath)));
  std::int32_t prompt = 1;
  ConfigFile::ReadRecord(cfg, ConfigFile::kRecPrompt, &prompt, sizeof prompt);
  m_bPrompt = prompt;
  std::int32_t type = 0;
  ConfigFile::ReadRecord(cfg, ConfigFile::kRecOutputType, &type, sizeof type);
  m_nOutType = type;

  // The list text's items in order, so that an item's index is its output type.
  char16_t types[1024] = {};
  ResourceClient::QueryText(res::kTextOutputTypes, types, 1024);
  TextList list{};
  const int count = SplitTextList(types, list);
  for (int i = 0; i < count; ++i) {
    char16_t item[kMaxPath] = {};
    GetTextListItem(list, i, item, sizeof item);
    m_cmbOutType.addItem(QString::fromUtf16(item));
  }

  skin::LabelControl(&m_stcOutDir, &m_edtOutDir);
  skin::LabelControl(&m_stcOutType, &m_cmbOutType);
  for (vel_SkinStatic* label : {&m_stcOutDir, &m_stcOutType}) {
    label->m_crText = kDarkText;
    label->m_crBack = kLightBack;
    label->m_hBackBrush = brushOf(kLightBack);
  }
  m_edtOutDir.m_crBack = kLightBack;
  m_edtOutDir.m_hBackBrush = brushOf(kLightBack);
  m_edtOutDir.m_crBorder = kEditBorder;
  m_chkPrompt.m_crBack = kLightBack;
  m_chkPrompt.m_crText = kDarkText;

  AddResToolTip(this, IDC_BTN_CLOSE, res::kTipClose);
  AddResToolTip(this, IDOK, res::kTipOK);
  AddResToolTip(this, IDCANCEL, res::kTipCancel);
  AddResToolTip(this, IDC_BTN_OUTDIR, res::kTipOutDir);

  m_strTitle = ResQText(res::kTextSettingTitle);
  UpdateData(false);
  return true;
}

// With three items in the list, a stored type of 2 selects the last one, while 3 or -1 clears the
// selection.
void CDlgSetting::UpdateData(bool bSaveAndValidate) {
  if (bSaveAndValidate) {
    m_strOutDir = m_edtOutDir.text();
    m_nOutType = m_cmbOutType.currentIndex();
    // The flag is reduced to 1 or 0 here, although any nonzero record shows as ticked: a stored 5
    // ticks the box and is written back as 1 on OK.
    m_bPrompt = m_chkPrompt.isChecked() ? 1 : 0;
  } else {
    m_edtOutDir.setText(m_strOutDir);
    m_edtOutDir.setCursorPosition(0);  // a long path shows its beginning
    // An index the list does not hold selects nothing.
    m_cmbOutType.setCurrentIndex(m_nOutType >= 0 && m_nOutType < m_cmbOutType.count() ? m_nOutType
                                                                                      : -1);
    m_chkPrompt.setChecked(m_bPrompt != 0);
  }
}

void CDlgSetting::OnOK() {
  UpdateData(true);
  const std::u16string& cfg = ConfigFile::ProcessPath();
  // Copies of fixed width give both records the same four bytes that OnInitDialog reads, whatever
  // the size of int.
  const std::int32_t prompt = m_bPrompt;
  const std::int32_t type = m_nOutType;
  ConfigFile::WriteRecord(cfg, ConfigFile::kRecPrompt, sizeof prompt, &prompt);
  ConfigFile::WriteRecord(cfg, ConfigFile::kRecOutputType, sizeof type, &type);
  EndDialog(IDOK);
}

void CDlgSetting::OnCancel() { EndDialog(IDCANCEL); }

bool CDlgSetting::OnCommand(int id, int code, QWidget* sender) {
  if (id == IDC_BTN_CLOSE) {
    OnCancel();
    return true;
  }
  // Only a click opens the chooser; other notifications from this button go on to the base class.
  if (id == IDC_BTN_OUTDIR && code == BN_CLICKED) {
    OnBtnOutDir();
    return true;
  }
  return vel_SkinDlg::OnCommand(id, code, sender);
}

void CDlgSetting::OnBtnOutDir() {
  const std::u16string caption = ResText(res::kTextProductName, kMaxPath);
  const std::u16string prompt = ResText(res::kTextChooserPrompt, kMaxPath);
  const std::u16string initial = m_strOutDir.left(kMaxPath - 1).toStdU16String();
  vel_PathDlg chooser(caption.c_str(), prompt.c_str(), initial.c_str());
  if (chooser.DoModal() != 1) return;
  m_strOutDir = QString::fromUtf16(chooser.GetPath());
  ConfigFile::WriteOutputFolder(ConfigFile::ProcessPath(), chooser.GetPath());
  UpdateData(false);
}
