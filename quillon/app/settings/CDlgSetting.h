// CDlgSetting: the settings dialog (template 129) that the main window opens with its settings
// button: output folder, output type and the prompt before a conversion.
#pragma once

#include "quillon/skin/vel_SkinDlg.h"

class CDlgSetting : public vel_SkinDlg {
  Q_OBJECT

 public:
  explicit CDlgSetting(QWidget* pParent = nullptr);
  ~CDlgSetting() override;
};
