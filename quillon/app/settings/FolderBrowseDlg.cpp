// The folder-browse window on a QFileSystemModel. Its frame is the settings dialog's background,
// so the chooser opens exactly over the dialog that asked for it and looks like one of its kind.
#include "quillon/app/settings/FolderBrowseDlg.h"

#include <array>

#include "quillon/app/settings/SkinResource.h"
#include "quillon/skin/DlgTemplate.h"
#include "quillon/skin/QtSkinCanvas.h"
#include "quillon/skin/SkinAccessible.h"
#include "quillon/skin/SkinToolTip.h"

namespace {

using namespace settings;

// Lets the user pick a folder from a tree while leaving the judgement of the choice to a callback
// and a command filter. The constructor wires the tree to the file-system model, OnInitDialog
// reports that the window is ready, and from then on a change of the current folder reaches the
// callback with its path. The callback can answer through SetSelection, EnableOK and
// SetStatusText, and OnCommand asks the filter before it acts. Since the model reads folders in
// the background, a selection is scrolled into view again as the folders above it arrive.
constexpr std::uint32_t kChild = WS_VISIBLE;

// The ListView entry only reserves an ID and a place: the constructor binds a QTreeView to it. The
// close button has no WS_TABSTOP, unlike the tree, OK and Cancel.
constexpr std::array kBrowseItems{
    skin::DlgItemTemplate{
        IDC_BROWSE_PROMPT, skin::DlgClass::Static, kChild | SS_LEFT, u"", {21, 30, 291, 10}},
    skin::DlgItemTemplate{IDC_BROWSE_TREE,
                          skin::DlgClass::ListView,
                          kChild | WS_BORDER | WS_TABSTOP,
                          u"",
                          {21, 58, 291, 114}},
    skin::DlgItemTemplate{
        IDC_BROWSE_STATUS, skin::DlgClass::Static, kChild | SS_LEFT, u"", {21, 174, 291, 8}},
    skin::DlgItemTemplate{IDOK,
                          skin::DlgClass::Button,
                          kChild | WS_TABSTOP | BS_DEFPUSHBUTTON,
                          u"确定",
                          {193, 185, 58, 18}},
    skin::DlgItemTemplate{IDCANCEL,
                          skin::DlgClass::Button,
                          kChild | WS_TABSTOP | BS_PUSHBUTTON,
                          u"取消",
                          {258, 185, 58, 18}},
    skin::DlgItemTemplate{
        IDC_BROWSE_CLOSE, skin::DlgClass::Button, kChild | BS_PUSHBUTTON, u"", {301, 0, 8, 8}},
};

// The constructor passes this object's address on, so the template and the items it refers to stay
// at namespace scope.
constexpr skin::DlgTemplate kBrowseTemplate{
    0,
    WS_POPUP | DS_MODALFRAME | DS_SETFONT | WS_VISIBLE | DS_CENTER,
    {0, 0, 333, 215},
    kBrowseItems};

void lightLabel(vel_SkinStatic& s) {
  s.m_crText = kDarkText;
  s.m_crBack = kLightBack;
  s.m_hBackBrush = QBrush(skin::ToQColor(kLightBack));
}

}  // namespace

FolderBrowseDlg::FolderBrowseDlg(const char16_t* prompt, Callback callback)
    : m_pszPrompt(prompt), m_callback(std::move(callback)) {
  InitModalIndirect(&kBrowseTemplate);
  m_bIgnoreOK = false;
  m_bIgnoreCancel = false;
  m_nTitleX = 55;
  m_nTitleY = 13;
  m_crCtlText = kDarkText;
  m_hCtlBrush = QBrush(skin::ToQColor(kLightBack));

  // Folders only, as a browser limited to file-system folders shows them; hidden ones stay out
  // of the tree but can still be typed.
  m_model.setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
  m_model.setReadOnly(true);
  m_model.setRootPath(QStringLiteral("/"));
  m_tree.setModel(&m_model);
  // Column 0 holds the name; size, type and date are hidden.
  for (int column = 1; column < m_model.columnCount(); ++column) m_tree.hideColumn(column);
  m_tree.setHeaderHidden(true);
  m_tree.setSelectionMode(QAbstractItemView::SingleSelection);
  m_tree.setStyleSheet(QStringLiteral(
      "QTreeView { background: white; color: rgb(64,64,64); border: 1px solid rgb(91,147,209); }"
      "QTreeView::item:selected { background: rgb(91,147,209); color: white; }"));
  // Must come after setModel, which gives the view a new selection model; a connection made
  // earlier would not be to the one in use.
  connect(m_tree.selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex&, const QModelIndex&) {
            // The signal comes after the current index has changed, so SelectedPath already
            // returns the new folder. An empty callback is skipped because calling it would throw.
            if (m_callback) m_callback(*this, Event::SelChanged, SelectedPath());
          });

  // The model reads folders in the background: once a folder on the way to the selection has
  // been read, its rows are in place and the selection can be brought into view.
  connect(&m_model, &QFileSystemModel::directoryLoaded, this, [this](const QString& folder) {
    const QModelIndex current = m_tree.currentIndex();
    if (!current.isValid()) return;
    const QString path = m_model.filePath(current);
    // The added slash limits the match to whole folder names: for /data/maps a loaded /data
    // counts, but /dat does not. The root already ends in a slash, and a second one would match
    // nothing.
    if (path == folder || path.startsWith(folder.endsWith(u'/') ? folder : folder + u'/')) {
      revealCurrent();
    }
  });

  BindControl(IDC_BROWSE_PROMPT, &m_stcPrompt);
  BindControl(IDC_BROWSE_TREE, &m_tree);
  BindControl(IDC_BROWSE_STATUS, &m_stcStatus);
  BindControl(IDOK, &m_btnOK);
  BindControl(IDCANCEL, &m_btnCancel);
  BindControl(IDC_BROWSE_CLOSE, &m_btnClose);
}

// Done here rather than left to the base class, so that FreeSkin and the member controls are still
// available while the window goes.
FolderBrowseDlg::~FolderBrowseDlg() { DestroyWindow(); }

int FolderBrowseDlg::LoadSkin() {
  m_imgBack.Attach(LoadSkinBitmap(res::kBmpDialog500x350));
  AttachButtonStrip(m_btnClose, res::kBmpClose);
  AttachButtonStrip(m_btnOK, res::kBmpOK);
  AttachButtonStrip(m_btnCancel, res::kBmpCancel);
  return 0;
}

int FolderBrowseDlg::FreeSkin() {
  FreeSkinBitmap(m_imgBack);
  for (vel_SkinBtn* b : {static_cast<vel_SkinBtn*>(&m_btnClose), &m_btnOK, &m_btnCancel}) {
    FreeSkinBitmap(b->m_img);
  }
  return 0;
}

// OK, Cancel and the close button use the same coordinates as in CDlgSetting, which draws the same
// background bitmap.
int FolderBrowseDlg::LayoutControls() {
  m_btnClose.move(width() - 37, 0);
  m_stcPrompt.setGeometry(32, 46, 436, 18);
  m_tree.setGeometry(32, 95, 436, 183);
  m_stcStatus.setGeometry(32, 280, 436, 16);
  m_btnOK.move(289, 300);
  m_btnCancel.move(387, 300);
  return 1;
}

bool FolderBrowseDlg::OnInitDialog() {
  vel_SkinDlg::OnInitDialog();
  lightLabel(m_stcPrompt);
  lightLabel(m_stcStatus);
  m_stcPrompt.m_nFormat = DT_SINGLELINE | DT_VCENTER;
  m_stcPrompt.setText(m_pszPrompt != nullptr ? QString::fromUtf16(m_pszPrompt) : QString());
  skin::LabelControl(&m_stcPrompt, &m_tree);
  AddResToolTip(this, IDC_BROWSE_CLOSE, res::kTipClose);
  AddResToolTip(this, IDOK, res::kTipOK);
  AddResToolTip(this, IDCANCEL, res::kTipCancel);
  if (m_callback) m_callback(*this, Event::Initialized, {});
  // A callback that put the focus somewhere keeps it; otherwise the first control takes it.
  return focusWidget() == nullptr;
}

bool FolderBrowseDlg::OnCommand(int id, int code, QWidget* sender) {
  // Checked ahead of the filter, so the filter is never asked to accept a folder while OK is
  // disabled.
  if (id == IDOK && !m_btnOK.isEnabled()) return true;
  // A filter that returns true for IDOK keeps the window open, because the base handling that ends
  // the run is not reached. The close button arrives here under its own ID, not as IDCANCEL.
  if (m_filter && m_filter(id, code)) return true;
  if (id == IDC_BROWSE_CLOSE) {
    OnCancel();
    return true;
  }
  return vel_SkinDlg::OnCommand(id, code, sender);
}

bool FolderBrowseDlg::SetSelection(const std::u16string& path) {
  const QModelIndex index = m_model.index(QString::fromStdU16String(path));
  if (!index.isValid()) return false;
  // Fires currentChanged, so the callback gets SelChanged before this method returns, unless the
  // folder was already current. A callback that calls SetSelection is therefore entered again.
  m_tree.setCurrentIndex(index);
  revealCurrent();
  return true;
}

void FolderBrowseDlg::revealCurrent() {
  const QModelIndex current = m_tree.currentIndex();
  // Climbs from the parent to the top: for /data/maps it expands /data, then /, and stops at the
  // invalid index above. The folder itself is not expanded.
  for (QModelIndex p = current.parent(); p.isValid(); p = p.parent()) m_tree.expand(p);
  m_tree.scrollTo(current, QAbstractItemView::PositionAtCenter);
}

void FolderBrowseDlg::EnableOK(bool enable) { m_btnOK.setEnabled(enable); }

void FolderBrowseDlg::SetStatusText(const std::u16string& text) {
  m_stcStatus.setText(QString::fromStdU16String(text));
}

std::u16string FolderBrowseDlg::SelectedPath() const {
  const QModelIndex index = m_tree.currentIndex();
  return index.isValid() ? m_model.filePath(index).toStdU16String() : std::u16string();
}
