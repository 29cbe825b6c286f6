// The password dialog wears the progress dialog's 500 x 230 frame, the settings dialog's light
// body colours and its OK and Cancel buttons, so it looks like one of the program's own boxes.
#include "quillon/app/CDlgPassword.h"

#include <array>

#include "common/paths.h"
#include "quillon/app/ItemPasswords.h"
#include "quillon/app/ResText.h"
#include "quillon/app/TextFormat.h"
#include "quillon/app/settings/SkinResource.h"
#include "quillon/skin/DlgTemplate.h"
#include "quillon/skin/QtSkinCanvas.h"
#include "quillon/skin/SkinAccessible.h"

namespace {

using namespace settings;

constexpr COLORREF kWarningText = RGB(200, 30, 30);

constexpr std::uint32_t kChild = WS_VISIBLE;
constexpr std::uint32_t kPush = kChild | WS_TABSTOP | BS_PUSHBUTTON;
constexpr std::uint32_t kLabel = kChild | SS_LEFT;

// Dialog units as the other templates give them; LayoutControls places the controls in pixels
// on the bitmap.
constexpr std::array kPasswordItems{
    skin::DlgItemTemplate{IDC_EDIT_PASSWORD,
                          skin::DlgClass::Edit,
                          kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL,
                          u"",
                          {67, 74, 200, 13}},
    skin::DlgItemTemplate{IDOK,
                          skin::DlgClass::Button,
                          kChild | WS_TABSTOP | BS_DEFPUSHBUTTON,
                          u"确定",
                          {193, 112, 57, 15}},
    skin::DlgItemTemplate{IDCANCEL, skin::DlgClass::Button, kPush, u"取消", {261, 112, 57, 15}},
    skin::DlgItemTemplate{
        IDC_STATIC_PWPROMPT, skin::DlgClass::Static, kLabel, u"", {15, 45, 303, 20}},
    skin::DlgItemTemplate{
        IDC_STATIC_PWLABEL, skin::DlgClass::Static, kLabel, u"", {15, 76, 51, 10}},
    skin::DlgItemTemplate{
        IDC_STATIC_PWWRONG, skin::DlgClass::Static, kLabel, u"", {67, 92, 251, 10}},
    skin::DlgItemTemplate{IDC_BTN_PWCLOSE, skin::DlgClass::Button, kPush, u"", {301, 0, 8, 8}},
};
constexpr skin::DlgTemplate kPasswordTemplate{
    0, WS_POPUP | DS_MODALFRAME | DS_SETFONT | DS_CENTER, {0, 0, 333, 142}, kPasswordItems};

QBrush brushOf(COLORREF c) { return QBrush(skin::ToQColor(c)); }

}  // namespace

CDlgPassword::CDlgPassword(const QString& fileName, PasswordAsk ask, QWidget* pParent)
    : vel_SkinDlg(0, pParent), m_strFileName(fileName), m_ask(ask) {
  m_nTitleX = 55;
  m_nTitleY = 13;
  m_crCtlText = kDarkText;
  m_hCtlBrush = brushOf(kLightBack);
  // The template names the control ids that the calls below bind to the member objects, so a new
  // control needs an entry in both places.
  InitModalIndirect(&kPasswordTemplate);
  BindControl(IDC_BTN_PWCLOSE, &m_btnClose);
  BindControl(IDC_STATIC_PWPROMPT, &m_stcPrompt);
  BindControl(IDC_STATIC_PWLABEL, &m_stcLabel);
  BindControl(IDC_EDIT_PASSWORD, &m_edtPassword);
  BindControl(IDC_STATIC_PWWRONG, &m_stcWrong);
  BindControl(IDOK, &m_btnOK);
  BindControl(IDCANCEL, &m_btnCancel);
  m_edtPassword.setEchoMode(QLineEdit::Password);
}

// The window goes first, while the controls it uses still exist. The password has to be wiped
// before the string's own destructor runs, since that releases the characters without overwriting
// them.
CDlgPassword::~CDlgPassword() {
  DestroyWindow();
  m_edtPassword.clear();
  WipePassword(m_strPassword);
}

int CDlgPassword::LoadSkin() {
  m_imgBack.Attach(LoadSkinBitmap(res::kBmpDialog500x230));
  AttachButtonStrip(m_btnClose, res::kBmpClose);
  AttachButtonStrip(m_btnOK, res::kBmpOK);
  AttachButtonStrip(m_btnCancel, res::kBmpCancel);
  return 0;
}

int CDlgPassword::FreeSkin() {
  FreeSkinBitmap(m_imgBack);
  // A braced list needs one element type, so the close button's pointer is cast to the type of the
  // other two.
  for (vel_SkinBtn* b : {static_cast<vel_SkinBtn*>(&m_btnClose), &m_btnOK, &m_btnCancel}) {
    FreeSkinBitmap(b->m_img);
  }
  return 0;
}

int CDlgPassword::LayoutControls() {
  m_btnClose.move(width() - 37, 0);
  m_stcPrompt.setGeometry(23, 70, 454, 36);
  m_stcLabel.setGeometry(23, 124, 76, 16);
  m_edtPassword.setGeometry(100, 120, 300, 22);
  // The warning has its own row, six pixels below the edit field that ends at 120 + 22 = 142. It
  // is placed there even when its text is empty, so the layout is the same for both kinds of
  // question.
  m_stcWrong.setGeometry(100, 148, 377, 16);
  m_btnOK.move(294, 182);
  m_btnCancel.move(392, 182);
  return 1;
}

bool CDlgPassword::OnInitDialog() {
  vel_SkinDlg::OnInitDialog();
  for (vel_SkinStatic* label : {&m_stcPrompt, &m_stcLabel, &m_stcWrong}) {
    label->m_crText = kDarkText;
    label->m_crBack = kLightBack;
    label->m_hBackBrush = brushOf(kLightBack);
  }
  m_stcWrong.m_crText = kWarningText;
  m_edtPassword.m_crBack = RGB(255, 255, 255);
  m_edtPassword.m_hBackBrush = brushOf(RGB(255, 255, 255));
  m_edtPassword.m_crBorder = kEditBorder;

  const std::u16string name = m_strFileName.toStdU16String();
  m_stcPrompt.setText(QString::fromStdU16String(
      FormatText(ResText(res::kTextPasswordPrompt), {std::u16string_view(name)}, 1024)));
  m_stcLabel.setText(ResQText(res::kTextPasswordLabel, kMaxPath));
  m_stcWrong.setText(m_ask == PasswordAsk::AfterWrongPassword
                         ? ResQText(res::kTextPasswordWrong, kMaxPath)
                         : QString());
  AddResToolTip(this, IDC_BTN_PWCLOSE, res::kTipClose);
  AddResToolTip(this, IDOK, res::kTipOK);
  AddResToolTip(this, IDCANCEL, res::kTipCancel);
  m_strTitle = ResQText(res::kTextPasswordTitle, kMaxPath);
  // A screen reader reads the box by its label, and after a wrong password says so with it.
  skin::LabelControl(&m_stcLabel, &m_edtPassword);
  m_edtPassword.setAccessibleDescription(m_stcWrong.text());
  // An empty warning line is nothing to read (it shows only its background, the dialog's own).
  m_stcWrong.setVisible(!m_stcWrong.text().isEmpty());
  m_edtPassword.setFocus();
  return true;
}

void CDlgPassword::showEvent(QShowEvent* e) {
  vel_SkinDlg::showEvent(e);
  // The question follows a closed one (a wrong password) or a drop from another program: the
  // keyboard must come here, not stay with the window that had it.
  activateWindow();
  // OnInitDialog has already set the focus once; it is set again after the activation so that
  // typing goes to the field.
  m_edtPassword.setFocus();
}

// The text is taken before the field is cleared, and both happen before the dialog ends.
// toStdString yields UTF-8, so "é" becomes two bytes. An empty field is accepted as well and gives
// an empty password with IDOK.
void CDlgPassword::OnOK() {
  m_strPassword = m_edtPassword.text().toStdString();
  m_edtPassword.clear();
  EndDialog(IDOK);
}

// The typed text is dropped without reaching m_strPassword.
void CDlgPassword::OnCancel() {
  m_edtPassword.clear();
  EndDialog(IDCANCEL);
}

bool CDlgPassword::OnCommand(int id, int code, QWidget* sender) {
  // The caption's close button counts as Cancel, so it clears the field in the same way; other ids
  // go to the base class.
  if (id == IDC_BTN_PWCLOSE) {
    OnCancel();
    return true;
  }
  return vel_SkinDlg::OnCommand(id, code, sender);
}

// Returns true only after OK. On any other result `password` keeps its former value, so the caller
// must look at the return value first.
bool AskPdfPassword(QWidget* owner, const QString& fileName, PasswordAsk ask,
                    std::string& password) {
  CDlgPassword dlg(fileName, ask);
  if (dlg.DoModalEx(owner) != IDOK) return false;
  // The copy is made while the dialog still exists, because its destructor wipes the member. From
  // here on the caller's string is a separate copy that the dialog does not clear.
  password = dlg.Password();
  return true;
}
