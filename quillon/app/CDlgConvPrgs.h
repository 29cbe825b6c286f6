// CDlgConvPrgs: the small skinned dialog that stands over the main window while a conversion runs
// (template 132): a progress bar, the state line and a stop button. The main window creates it
// modeless and hidden, shows it with ShowProgress(true) (which disables the main window), drives
// the bar and the state line from the job's events and destroys it when the job has ended. Its
// stop button, its caption close button and Esc all emit stopRequested, and whoever shows the
// dialog decides (the main window asks whether to stop); the dialog never closes itself.
//
// The object is owned by the main window for the length of one conversion.
#pragma once

#include "quillon/skin/vel_SkinBtn.h"
#include "quillon/skin/vel_SkinDlg.h"
#include "quillon/skin/vel_SkinProgress.h"
#include "quillon/skin/vel_SkinStatic.h"
#include "quillon/skin/vel_SkinSysBtn.h"

class CDlgConvPrgs : public vel_SkinDlg {
  Q_OBJECT

 public:
  explicit CDlgConvPrgs(QWidget* pParent = nullptr);
  ~CDlgConvPrgs() override;

  // true: centre over the parent, show, disable the application's main window and the parent.
  // false: enable both again and hide, keeping place and size.
  void ShowProgress(bool show);
  // Where ShowProgress(true) puts a dialog of `own` size over a parent at `parent`.
  static QPoint CentredOver(const QRect& parent, const QSize& own);

  int LoadSkin() override;
  int FreeSkin() override;
  int LayoutControls() override;
  bool OnInitDialog() override;
  bool OnCommand(int id, int code, QWidget* sender) override;

  vel_SkinSysBtn m_btnClose;
  vel_SkinProgress m_progress;
  vel_SkinStatic m_stcStatus;
  vel_SkinBtn m_btnCancel;
  vel_SkinStatic m_stcProgressLabel;
  vel_SkinStatic m_stcStatusLabel;

 signals:
  // The stop button, the caption close button or Esc was used.
  void stopRequested();

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void onStop();
};
