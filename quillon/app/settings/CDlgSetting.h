// CDlgSetting: the settings dialog (template 129) that the main window opens with its settings
// button: output folder, output type and the prompt before a conversion. It reads the three
// settings from the process's settings file when it opens, stores the output type and the prompt
// flag on OK, and stores a folder picked with the folder chooser at once (a folder typed into the
// edit box is not stored). Write failures of the settings file are not reported.
//
// Use: construct, DoModalEx (from vel_SkinDlg), destroy. The skin bitmaps are borrowed from the
// resource pack while the window exists; without them the frame and buttons stay unskinned.
#pragma once

#include <QString>

#include "quillon/skin/vel_SkinBtn.h"
#include "quillon/skin/vel_SkinCheckBox.h"
#include "quillon/skin/vel_SkinComboBox.h"
#include "quillon/skin/vel_SkinDlg.h"
#include "quillon/skin/vel_SkinEdit.h"
#include "quillon/skin/vel_SkinStatic.h"
#include "quillon/skin/vel_SkinSysBtn.h"

// Control IDs of template 129.
constexpr int IDC_EDIT_OUTDIR = 1010;
constexpr int IDC_BTN_OUTDIR = 1012;
constexpr int IDC_BTN_CLOSE = 1013;
constexpr int IDC_STATIC_OUTDIR = 1014;
constexpr int IDC_STATIC_OUTTYPE = 1017;
constexpr int IDC_COMBO_OUTTYPE = 1023;
constexpr int IDC_CHECK_PROMPT = 1024;

class CDlgSetting : public vel_SkinDlg {
  Q_OBJECT

 public:
  explicit CDlgSetting(QWidget* pParent = nullptr);
  ~CDlgSetting() override;

  int LoadSkin() override;
  int FreeSkin() override;
  int LayoutControls() override;
  bool OnInitDialog() override;
  // Stores record 7 (prompt) and record 6 (output type) from the controls and ends with IDOK.
  void OnOK() override;
  // Ends with IDCANCEL; nothing is stored.
  void OnCancel() override;
  bool OnCommand(int id, int code, QWidget* sender) override;

  // Data exchange: true moves the controls' values into the members, false the other way.
  void UpdateData(bool bSaveAndValidate);

  // Members, in declaration order.
  QString m_strOutDir;
  int m_nOutType = 0;
  int m_bPrompt = 1;
  vel_SkinComboBox m_cmbOutType;
  vel_SkinSysBtn m_btnClose;
  vel_SkinStatic m_stcOutDir;
  vel_SkinEdit m_edtOutDir;
  vel_SkinStatic m_stcOutType;
  vel_SkinCheckBox m_chkPrompt;
  vel_SkinBtn m_btnOutDir;
  vel_SkinBtn m_btnOK;
  vel_SkinBtn m_btnCancel;

 private:
  // The folder button: runs the folder chooser and stores a picked folder at once.
  void OnBtnOutDir();
};
