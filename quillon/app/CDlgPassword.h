// CDlgPassword: the small skinned dialog that asks for the password of an encrypted PDF file
// being queued. It names the file, takes the password in a box that does not show it and, when
// asked again after a wrong password, says so. OK (or Enter) ends with IDOK, Cancel, Esc and the
// close button with IDCANCEL. The edit box is cleared when the run ends; the password read from
// it on OK is overwritten when the dialog object goes.
//
// Use: construct with the file name and whether this is a repeated question, DoModalEx, read
// Password() after IDOK, destroy. The skin bitmaps are borrowed from the resource pack while the
// window exists (the progress dialog's frame and the settings dialog's buttons).
#pragma once

#include <QString>
#include <string>

#include "quillon/skin/vel_SkinBtn.h"
#include "quillon/skin/vel_SkinDlg.h"
#include "quillon/skin/vel_SkinEdit.h"
#include "quillon/skin/vel_SkinStatic.h"
#include "quillon/skin/vel_SkinSysBtn.h"

// Control IDs of the password dialog's template.
constexpr int IDC_BTN_PWCLOSE = 1013;
constexpr int IDC_STATIC_PWPROMPT = 1040;
constexpr int IDC_STATIC_PWLABEL = 1041;
constexpr int IDC_EDIT_PASSWORD = 1042;
constexpr int IDC_STATIC_PWWRONG = 1043;

// Whether the question comes again after a wrong password.
enum class PasswordAsk { First, AfterWrongPassword };

class CDlgPassword : public vel_SkinDlg {
  Q_OBJECT

 public:
  CDlgPassword(const QString& fileName, PasswordAsk ask, QWidget* pParent = nullptr);
  ~CDlgPassword() override;

  int LoadSkin() override;
  int FreeSkin() override;
  int LayoutControls() override;
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  bool OnCommand(int id, int code, QWidget* sender) override;

  // The password typed, in UTF-8 (what the PDF library takes); set when the run ended with IDOK.
  const std::string& Password() const { return m_strPassword; }

  vel_SkinSysBtn m_btnClose;
  vel_SkinStatic m_stcPrompt;
  vel_SkinStatic m_stcLabel;
  vel_SkinEdit m_edtPassword;
  vel_SkinStatic m_stcWrong;
  vel_SkinBtn m_btnOK;
  vel_SkinBtn m_btnCancel;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  QString m_strFileName;
  PasswordAsk m_ask;
  std::string m_strPassword;
};

// Runs the dialog over `owner` for `fileName`; true with `password` set when the user pressed OK.
bool AskPdfPassword(QWidget* owner, const QString& fileName, PasswordAsk ask,
                    std::string& password);
