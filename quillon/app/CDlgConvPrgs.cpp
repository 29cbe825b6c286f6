// The progress dialog borrows its artwork from the resource pack and gives every handle back when
// its skin is freed. Its stop button only asks the main window; the question and
// the stop itself are the window's.
#include "quillon/app/CDlgConvPrgs.h"

#include "common/paths.h"
#include "quillon/app/EnterKey.h"
#include "quillon/app/ResText.h"
#include "quillon/app/res/ResourceIds.h"
#include "quillon/skin/DlgTemplate.h"
#include "quillon/skin/SkinAccessible.h"
#include "quillon/skin/SkinToolTip.h"
#include "quillon/skin/SkinWindow.h"

namespace {

void addTip(QWidget* dlg, int ctrlId, std::int32_t textId) {
  const std::u16string text = ResText(textId, kMaxPath);
  skin::AddToolTip(dlg, text.c_str(), ctrlId);
}

}  // namespace

CDlgConvPrgs::CDlgConvPrgs(QWidget* pParent) : vel_SkinDlg(0, pParent) {
  m_nTitleX = 55;
  m_nTitleY = 13;
  m_crCtlText = RGB(64, 64, 64);
  m_hCtlBrush = QBrush(QColor(241, 241, 241));
  BindControl(res::kCtlClose, &m_btnClose);
  BindControl(res::kCtlProgressBar, &m_progress);
  BindControl(res::kCtlStatus, &m_stcStatus);
  BindControl(IDCANCEL, &m_btnCancel);
  BindControl(res::kCtlProgressLabel, &m_stcProgressLabel);
  BindControl(res::kCtlStatusLabel, &m_stcStatusLabel);
}

// The window is taken down while the member controls still exist and virtual calls still reach
// this class's overrides; in the base destructor neither would hold.
CDlgConvPrgs::~CDlgConvPrgs() { DestroyWindow(); }

// A 500 wide dialog over a parent at 100 with width 800 starts at 100 + 300 / 2 = 250. Over a
// parent 300 wide it starts 100 to the left of it.
QPoint CDlgConvPrgs::CentredOver(const QRect& parent, const QSize& own) {
  // Integer division rounds toward zero, also for a dialog larger than its parent.
  return {parent.left() + (parent.width() - own.width()) / 2,
          parent.top() + (parent.height() - own.height()) / 2};
}

void CDlgConvPrgs::ShowProgress(bool show) {
  QWidget* parent = GetParentWnd();
  QWidget* main = skin::AppMainWnd();
  if (show) {
    if (parent) {
      move(CentredOver(parent->frameGeometry(), size()));
    }
    QWidget::show();
    raise();
    activateWindow();
    if (main) main->setEnabled(false);
    if (parent) parent->setEnabled(false);
  } else {
    // The windows are enabled before the dialog goes, so one that accepts input is there to take
    // over the activation.
    if (main) main->setEnabled(true);
    if (parent) parent->setEnabled(true);
    hide();
  }
}

int CDlgConvPrgs::LoadSkin() {
  m_imgBack.Attach(LoadSkinBitmap(res::kBmpDialog500x230));
  AttachButtonStrip(m_btnClose, res::kBmpClose);
  AttachButtonStrip(m_btnCancel, res::kBmpCancel);
  return 0;
}

// Each bitmap loaded in LoadSkin has its counterpart here; artwork added there must be added here
// too.
int CDlgConvPrgs::FreeSkin() {
  FreeSkinBitmap(m_imgBack);
  FreeSkinBitmap(m_btnClose.m_img);
  FreeSkinBitmap(m_btnCancel.m_img);
  return 0;
}

int CDlgConvPrgs::LayoutControls() {
  m_btnClose.move(width() - 37, 0);
  m_progress.setGeometry(100, 80, 377, 28);
  m_stcProgressLabel.setGeometry(23, 86, 76, 16);
  m_stcStatusLabel.setGeometry(23, 126, 76, 16);
  m_stcStatus.setGeometry(100, 126, 377, 16);
  m_btnCancel.move(392, 182);
  return 1;
}

bool CDlgConvPrgs::OnInitDialog() {
  vel_SkinDlg::OnInitDialog();
  // The caption close button takes no focus, so the dialog's first focus is the stop button and
  // a click on the caption button leaves the focus where it was (Esc does what it does).
  m_btnClose.setFocusPolicy(Qt::NoFocus);
  for (vel_SkinStatic* s : {&m_stcStatus, &m_stcProgressLabel, &m_stcStatusLabel}) {
    s->m_crText = RGB(64, 64, 64);
    s->m_crBack = RGB(241, 241, 241);
    s->m_hBackBrush = QBrush(QColor(241, 241, 241));
  }
  skin::LabelControl(&m_stcProgressLabel, &m_progress);
  skin::LabelControl(&m_stcStatusLabel, &m_stcStatus);
  addTip(this, res::kCtlClose, res::kTipClose);
  addTip(this, IDCANCEL, res::kTipStop);
  m_strTitle = ResQText(res::kTextProgressTitle, 1024);
  return true;
}

bool CDlgConvPrgs::OnCommand(int id, int code, QWidget* sender) {
  if (id == res::kCtlClose || id == IDCANCEL) {
    emit commandReceived(id, code);
    onStop();
    return true;
  }
  return vel_SkinDlg::OnCommand(id, code, sender);
}

void CDlgConvPrgs::keyPressEvent(QKeyEvent* e) {
  // Enter means nothing here, even with the stop button focused: only a deliberate click, Space
  // on the button or Esc asks the stop question.
  if (IsPlainEnter(*e)) {
    e->accept();
    return;
  }
  vel_SkinDlg::keyPressEvent(e);
}

void CDlgConvPrgs::onStop() { emit stopRequested(); }
