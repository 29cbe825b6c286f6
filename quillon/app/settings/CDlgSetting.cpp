#include "quillon/app/settings/CDlgSetting.h"

#include "quillon/skin/DlgTemplate.h"

CDlgSetting::CDlgSetting(QWidget* pParent) : vel_SkinDlg(skin::IDD_DLG_SETTING, pParent) {}

CDlgSetting::~CDlgSetting() { DestroyWindow(); }
