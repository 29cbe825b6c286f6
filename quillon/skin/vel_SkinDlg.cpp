// The skinned dialog frame on QDialog. The modal run keeps its own end code and "still modal" flag
// so that a dialog ended during its initialisation never enters the loop, as the platform's modal
// runs behave.
#include "quillon/skin/vel_SkinDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QWindow>

#include "quillon/skin/QtSkinCanvas.h"
#include "quillon/skin/SkinPaint.h"

using skin::DlgItemTemplate;
using skin::DlgTemplate;

vel_SkinDlg::vel_SkinDlg(int nIDTemplate, QWidget* pParentWnd)
    : QDialog(nullptr), m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {
  m_fontTitle.setFamily(QStringLiteral("Tahoma"));
  m_fontTitle.setPixelSize(11);
  m_fontTitle.setWeight(QFont::Bold);
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setMouseTracking(true);
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (now && now != this && now->window() == this) m_pLastFocus = now;
  });
}

vel_SkinDlg::~vel_SkinDlg() {
  // Only this class's FreeSkin can run here; subclasses destroy their window themselves first.
  DestroyWindow();
  // Bound controls belong to whoever bound them: never let the window's child clean-up delete one.
  for (auto& [id, w] : m_bound) {
    if (w && w->parentWidget() == this) w->setParent(nullptr);
  }
}

const DlgTemplate* vel_SkinDlg::GetDlgTemplate() {
  return m_nIDTemplate != 0 ? skin::FindDlgTemplate(m_nIDTemplate) : nullptr;
}

// A nonzero template id goes through GetDlgTemplate; id 0 falls back to m_pIndirect. The result
// can be null, which DoModalEx turns into -1.
const DlgTemplate* vel_SkinDlg::currentTemplate() {
  return m_nIDTemplate != 0 ? GetDlgTemplate() : m_pIndirect;
}

int vel_SkinDlg::LoadSkin() { return 0; }
int vel_SkinDlg::FreeSkin() { return 0; }
int vel_SkinDlg::LayoutControls() { return 1; }

// Takes effect at the next buildWindow, which looks each item's id up here before making a default
// control. Binding the same id again replaces the earlier control.
void vel_SkinDlg::BindControl(int id, QWidget* control) { m_bound[id] = control; }

QWidget* vel_SkinDlg::CreateDefaultControl(const DlgItemTemplate& item) {
  switch (item.cls) {
    case skin::DlgClass::Button:
      if ((item.style & BS_TYPEMASK) == BS_AUTOCHECKBOX) return new QCheckBox;
      return new QPushButton;
    case skin::DlgClass::Edit: return new QLineEdit;
    case skin::DlgClass::Static: {
      auto* label = new QLabel;
      label->setTextFormat(Qt::PlainText);
      return label;
    }
    case skin::DlgClass::ComboBox: return new QComboBox;
    case skin::DlgClass::ListView: {
      auto* list = new QTreeWidget;
      list->setRootIsDecorated(false);
      list->setSelectionMode(QAbstractItemView::ExtendedSelection);
      return list;
    }
    case skin::DlgClass::Progress: return new QProgressBar;
  }
  return new QWidget;
}

QWidget* vel_SkinDlg::defaultOwner() const {
  QWidget* active = QApplication::activeWindow();
  if (active && active != this) return active;
  QWidget* main = skin::AppMainWnd();
  return (main && main != this) ? main : nullptr;
}

bool vel_SkinDlg::buildWindow(const DlgTemplate& tpl, QWidget* owner) {
  if (m_bCreated) return false;
  m_pBuiltFrom = &tpl;
  const SkinRect px = skin::DialogUnitsToPixels(tpl.rect);
  resize(px.Width(), px.Height());
  QPoint topLeft;
  if (tpl.style & DS_CENTER) {
    const QRect area = owner ? owner->frameGeometry()
                             : (QGuiApplication::primaryScreen()
                                    ? QGuiApplication::primaryScreen()->availableGeometry()
                                    : QRect(0, 0, px.Width(), px.Height()));
    topLeft =
        area.topLeft() + QPoint((area.width() - px.Width()) / 2, (area.height() - px.Height()) / 2);
  } else {
    topLeft = (owner ? owner->geometry().topLeft() : QPoint()) + QPoint(px.left, px.top);
  }
  move(topLeft);
  if (owner && owner->window()) {
    create();
    if (windowHandle() && owner->window()->windowHandle()) {
      windowHandle()->setTransientParent(owner->window()->windowHandle());
    }
  }

  for (const DlgItemTemplate& item : tpl.items) {
    QWidget* w = nullptr;
    const auto bound = m_bound.find(item.id);
    if (bound != m_bound.end() && bound->second) {
      w = bound->second.data();
    } else {
      w = CreateDefaultControl(item);
      m_ownControls.emplace_back(w);
    }
    w->setParent(this);
    skin::SetDlgCtrlID(w, item.id);
    const SkinRect r = skin::DialogUnitsToPixels(item.rect);
    // A combo box's template height includes its dropped list; the control itself is one item
    // field high.
    const int h = item.cls == skin::DlgClass::ComboBox ? w->sizeHint().height() : r.Height();
    w->setGeometry(r.left, r.top, r.Width(), h);
    if (!item.text.empty()) {
      skin::SetWindowText(
          w, QString::fromUtf16(item.text.data(), static_cast<qsizetype>(item.text.size())));
    }
    w->setEnabled(!(item.style & WS_DISABLED));
    if (item.cls == skin::DlgClass::Static) {
      w->setFocusPolicy(Qt::NoFocus);
    } else if (item.style & WS_TABSTOP) {
      w->setFocusPolicy(Qt::StrongFocus);
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w);
        button && !w->inherits("vel_SkinSysBtn")) {
      // The platform's click report: one command to the dialog per click. Caption buttons send
      // their own during the release.
      m_connections.push_back(connect(button, &QAbstractButton::clicked, this, [this, button] {
        OnCommand(skin::GetDlgCtrlID(button), BN_CLICKED, button);
      }));
    }
    // Parenting in template order makes it the tab order; later controls stack above earlier ones.
    w->raise();
    w->setVisible(item.style & WS_VISIBLE);
  }
  m_bCreated = true;
  m_bContinueModal = true;
  m_nModalResult = -1;

  const bool setFocus = OnInitDialog();
  applyTabOrder();
  if (setFocus) {
    // The first control that takes the focus gets it, as the platform does after initialisation.
    for (const DlgItemTemplate& item : tpl.items) {
      QWidget* w = GetDlgItem(item.id);
      if (w && w->isEnabled() && !w->isHidden() && (item.style & WS_TABSTOP) &&
          w->focusPolicy() != Qt::NoFocus) {
        w->setFocus(Qt::OtherFocusReason);
        break;
      }
    }
  }
  return true;
}

// Modeless counterpart of DoModalEx: the window stays built until DestroyWindow. It looks up the
// template by id only, so m_pIndirect is not used here, and the new id remains stored even when no
// template is found.
bool vel_SkinDlg::Create(int nIDTemplate, QWidget* pParentWnd) {
  if (m_bCreated) return false;
  m_nIDTemplate = nIDTemplate;
  // Only ids from 1 to 65535 become the help id, and one set earlier is kept.
  if (nIDTemplate > 0 && nIDTemplate < 0x10000 && m_nIDHelp == 0) m_nIDHelp = nIDTemplate;
  if (pParentWnd) m_pParentWnd = pParentWnd;
  const DlgTemplate* tpl = GetDlgTemplate();
  if (!tpl) return false;
  if (!buildWindow(*tpl, m_pParentWnd.data())) return false;
  if (tpl->style & WS_VISIBLE) show();
  return true;
}

// The order matters: LoadSkin may fill m_imgBack, whose size and shape the window then takes, and
// LayoutControls runs last so that it can rely on the final size. Without a background image the
// template's size stands.
bool vel_SkinDlg::OnInitDialog() {
  LoadSkin();
  if (!m_imgBack.IsEmpty()) {
    m_nWidth = m_imgBack.Width();
    m_nHeight = m_imgBack.Height();
    resize(m_nWidth, m_nHeight);  // the top-left corner stays where it is
    QRegion shape;
    m_imgBack.CreateRgn(shape);
    setMask(shape);
    update();
  }
  LayoutControls();
  return true;
}

// The default OK action. With m_bIgnoreOK set the command is still reported by OnCommand, but the
// dialog stays open.
void vel_SkinDlg::OnOK() {
  if (!m_bIgnoreOK) EndDialog(IDOK);
}

void vel_SkinDlg::OnCancel() {
  if (!m_bIgnoreCancel) EndDialog(IDCANCEL);
}

// The signal goes out first, for every command, so its receivers run before OK or Cancel ends the
// dialog. True means the command was handled here.
bool vel_SkinDlg::OnCommand(int id, int code, QWidget* /*sender*/) {
  emit commandReceived(id, code);
  if (id == IDOK && code == BN_CLICKED) {
    OnOK();
    return true;
  }
  if (id == IDCANCEL && code == BN_CLICKED) {
    OnCancel();
    return true;
  }
  return false;
}

void vel_SkinDlg::OnNotify(int id, int code, int value, QWidget* /*sender*/) {
  emit notifyReceived(id, code, value);
}

bool vel_SkinDlg::OnCtlColor(const QWidget* /*control*/, skin::CtlColors& out) const {
  if (!m_bCtlColor) return false;
  out.text = m_crCtlText;
  out.brush = m_hCtlBrush;
  return true;
}

// Works in three situations. Inside the modal loop, done() makes exec() return; during
// OnInitDialog, the cleared flag makes DoModalEx skip the loop; for a modeless dialog the window
// is only hidden and stays built until DestroyWindow.
void vel_SkinDlg::EndDialog(int nResult) {
  m_nModalResult = nResult;
  m_bContinueModal = false;
  if (m_bInModalLoop) {
    done(nResult);
  } else {
    hide();
  }
}

// Runs the dialog modally and destroys its window before returning. The result is -1 when there is
// no template, the window already exists or an exception is caught.
int vel_SkinDlg::DoModalEx(QWidget* parent) {
  const DlgTemplate* tpl = currentTemplate();
  if (!tpl || m_bCreated) return -1;

  QWidget* owner = parent ? parent->window() : defaultOwner();
  QPointer<QWidget> disabledOwner;
  QPointer<QWidget> disabledMain;
  // Only a window this run disables is remembered for enabling later. One already disabled, say by
  // an outer modal run, stays so; a window deleted meanwhile leaves a null QPointer.
  if (owner && owner != this && owner->isEnabled()) {
    owner->setEnabled(false);
    disabledOwner = owner;
  }
  QWidget* main = skin::AppMainWnd();
  if (main && main != this && main != owner && main->isEnabled()) {
    main->setEnabled(false);
    disabledMain = main;
  }

  int result = -1;
  try {
    if (buildWindow(*tpl, owner)) {
      if (m_bContinueModal) {
        m_bInModalLoop = true;
        const int loopResult = exec();
        m_bInModalLoop = false;
        // A run ended by EndDialog carries its code; one ended another way (reject(), accept())
        // carries the loop's.
        result = m_bContinueModal ? loopResult : m_nModalResult;
      } else {
        result = m_nModalResult;
      }
      hide();
    }
  } catch (...) {
    m_bInModalLoop = false;
    result = -1;
  }

  // Both windows are enabled again after a failure too, since exceptions are caught above, and
  // before activation, which a disabled window may not get.
  if (disabledMain) disabledMain->setEnabled(true);
  if (disabledOwner) disabledOwner->setEnabled(true);
  if (isActiveWindow() && owner) owner->activateWindow();
  // The result is already in a local variable, because DestroyWindow clears the modal flag it was
  // chosen by.
  DestroyWindow();
  return result;
}

void vel_SkinDlg::OnDestroy() { FreeSkin(); }

// Takes the window down but keeps the dialog object and its bindings, so it can be built again.
// Clearing m_bCreated first turns a nested or repeated call into a no-op.
void vel_SkinDlg::DestroyWindow() {
  if (!m_bCreated) return;
  m_bCreated = false;
  m_bContinueModal = false;
  m_bDragging = false;
  hide();
  // FreeSkin runs while the controls still exist, so that it can detach borrowed images from them
  // before they are deleted below.
  OnDestroy();
  for (const QMetaObject::Connection& c : m_connections) disconnect(c);
  m_connections.clear();
  for (QPointer<QWidget>& w : m_ownControls) delete w.data();
  m_ownControls.clear();
  for (auto& [id, w] : m_bound) {
    if (w) w->hide();
  }
  // Otherwise a rebuilt window would start with the shape of the previous skin.
  clearMask();
  m_pBuiltFrom = nullptr;
}

void vel_SkinDlg::applyTabOrder() {
  // Template order is creation order, not where the skin put the controls: Tab follows the
  // laid-out window instead, caption buttons last.
  std::vector<QWidget*> controls;
  std::vector<SkinRect> rects;
  for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (w->isWindow() || !(w->focusPolicy() & Qt::TabFocus)) continue;
    const QRect g = w->geometry();
    controls.push_back(w);
    rects.push_back({g.left(), g.top(), g.left() + g.width(), g.top() + g.height()});
  }
  const std::vector<std::size_t> order = skin::ReadingTabOrder(rects, m_nCaptionHeight);
  for (std::size_t i = 1; i < order.size(); ++i) {
    QWidget::setTabOrder(controls[order[i - 1]], controls[order[i]]);
  }
}

// Colours only the controls made by CreateDefaultControl; bound ones are not touched.
void vel_SkinDlg::applyPlainControlColors() {
  if (!m_bCtlColor) return;
  for (const QPointer<QWidget>& w : m_ownControls) {
    if (!w) continue;
    QPalette pal = w->palette();
    const QColor text = skin::ToQColor(m_crCtlText);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
      pal.setColor(role, text);
    }
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button}) {
      pal.setBrush(role, m_hCtlBrush);
    }
    w->setPalette(pal);
    // Lets Qt fill the control's background with the brush, which plain child widgets such as
    // labels do not do by default.
    w->setAutoFillBackground(true);
  }
}

void vel_SkinDlg::changeEvent(QEvent* e) {
  QDialog::changeEvent(e);
  // Disabling the window behind a modal dialog takes the focus from its control; like a dialog
  // that is activated again, it gives the focus back to the control that had it.
  if ((e->type() == QEvent::EnabledChange && isEnabled()) ||
      e->type() == QEvent::ActivationChange) {
    if (isActiveWindow() && !focusWidget() && m_pLastFocus && m_pLastFocus->isEnabled() &&
        m_pLastFocus->isVisibleTo(this)) {
      m_pLastFocus->setFocus(Qt::ActiveWindowFocusReason);
    }
  }
}

void vel_SkinDlg::showEvent(QShowEvent* e) {
  applyPlainControlColors();
  // The drawn title names the window for the window system and a screen reader too.
  if (windowTitle().isEmpty() && !m_strTitle.isEmpty()) setWindowTitle(m_strTitle);
  QDialog::showEvent(e);
}

void vel_SkinDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (m_imgBack.IsEmpty()) {
    // Default erasing: the dialog asks for its own colour like any control does.
    p.fillRect(rect(), m_bCtlColor ? m_hCtlBrush : palette().window());
    return;
  }
  // OnInitDialog sets m_nWidth and m_nHeight to the image's size, so with those values the copy is
  // one to one.
  m_imgBack.DrawPartStretch(p, 0, 0, m_nWidth, m_nHeight, 0, 0, m_nWidth, m_nHeight);
  if (!m_strTitle.isEmpty()) {
    const SkinRect t = skin::TitleRect(m_nTitleX, m_nTitleY, m_nWidth, m_nCaptionHeight);
    const QRect tr(t.left, t.top, t.Width(), t.Height());
    p.setClipRect(tr);
    p.setFont(m_fontTitle);
    p.setPen(skin::ToQColor(m_crTitle));
    p.setBackgroundMode(Qt::TransparentMode);
    // Format 0: left and top aligned, lines break only at line feeds, clipped to the rectangle.
    p.drawText(tr, Qt::AlignLeft | Qt::AlignTop, m_strTitle);
  }
}

void vel_SkinDlg::mousePressEvent(QMouseEvent* e) {
  const QPoint pt = e->position().toPoint();
  if (e->button() == Qt::LeftButton && skin::InDragBand(pt.y(), m_nCaptionHeight, m_bDragMove)) {
    setCursor(m_hDragCursor);
    // Hand the move to the window system; where it offers none, follow the pointer until release.
    const bool systemMove = windowHandle() && windowHandle()->startSystemMove();
    if (!systemMove) {
      m_bDragging = true;
      // Keeps the grip point under the pointer: pressed at 510,310 on a window at 500,300 the
      // offset is 10,10, and a move to 560,330 puts the window at 550,320.
      m_dragOffset = e->globalPosition().toPoint() - pos();
    }
    e->accept();
    return;
  }
  QDialog::mousePressEvent(e);
}

void vel_SkinDlg::mouseMoveEvent(QMouseEvent* e) {
  if (m_bDragging) {
    move(e->globalPosition().toPoint() - m_dragOffset);
    e->accept();
    return;
  }
  if (skin::InDragBand(e->position().toPoint().y(), m_nCaptionHeight, m_bDragMove)) {
    setCursor(m_hDragCursor);
  } else {
    unsetCursor();
  }
  QDialog::mouseMoveEvent(e);
}

void vel_SkinDlg::mouseReleaseEvent(QMouseEvent* e) {
  // m_bDragging is set only when the window system did not take the move, so after a system move a
  // release goes to QDialog as usual.
  if (m_bDragging && e->button() == Qt::LeftButton) {
    m_bDragging = false;
    e->accept();
    return;
  }
  QDialog::mouseReleaseEvent(e);
}

void vel_SkinDlg::keyPressEvent(QKeyEvent* e) {
  if (e->modifiers() & ~Qt::KeypadModifier) {
    QDialog::keyPressEvent(e);
    return;
  }
  switch (e->key()) {
    case Qt::Key_Escape:
      OnCommand(IDCANCEL, BN_CLICKED, nullptr);
      e->accept();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      // A focused push button answers Enter itself; otherwise the template's default button.
      int id = m_pBuiltFrom ? skin::DefaultCommandId(*m_pBuiltFrom) : IDOK;
      auto* focused = qobject_cast<QAbstractButton*>(focusWidget());
      if (focused && !focused->isCheckable() && skin::GetDlgCtrlID(focused) != 0) {
        id = skin::GetDlgCtrlID(focused);
      }
      OnCommand(id, BN_CLICKED, nullptr);
      e->accept();
      return;
    }
    default: QDialog::keyPressEvent(e);
  }
}

void vel_SkinDlg::closeEvent(QCloseEvent* e) {
  // A close request from the window system is the Cancel command, refused by default.
  e->ignore();
  // If OnCancel goes ahead, EndDialog ends the loop or hides the window; with m_bIgnoreCancel set
  // the dialog stays open.
  OnCommand(IDCANCEL, BN_CLICKED, nullptr);
}
