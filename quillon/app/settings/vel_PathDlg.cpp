// The folder chooser over the browse window.
#include "quillon/app/settings/vel_PathDlg.h"

#include <QApplication>
#include <QDir>
#include <algorithm>

#include "platform/utf.h"
#include "quillon/app/settings/SkinResource.h"
#include "quillon/app/settings/ValidateFolderPath.h"
#include "quillon/skin/vel_SkinEdit.h"

namespace {

// Copies at most 259 characters and a terminator into a path buffer.
void copyPath(char16_t (&dest)[kMaxPath], std::u16string_view text) {
  const std::size_t n = std::min<std::size_t>(text.size(), kMaxPath - 1);
  std::fill(std::begin(dest), std::end(dest), u'\0');
  std::copy_n(text.data(), n, dest);
}

void copyPath(char16_t (&dest)[kMaxPath], const char16_t* text) {
  if (text != nullptr)
    copyPath(dest, std::u16string_view(text, platform::BoundedLength(text, kMaxPath - 1)));
}

QLineEdit* editOf(FolderBrowseDlg* dlg) {
  return dlg != nullptr ? qobject_cast<QLineEdit*>(dlg->GetDlgItem(IDC_BROWSE_EDIT)) : nullptr;
}

}  // namespace

// --- vel_PathDlgEdit ---

void vel_PathDlgEdit::SubclassWindow(FolderBrowseDlg& dlg) {
  m_pWnd = &dlg;
  dlg.SetCommandFilter([this](int id, int code) { return OnCommand(id, code); });
}

void vel_PathDlgEdit::UnsubclassWindow() {
  if (m_pWnd) m_pWnd->SetCommandFilter({});
  m_pWnd = nullptr;
}

bool vel_PathDlgEdit::OnCommand(int id, int code) {
  if (id == IDOK && code == BN_CLICKED) {
    OnOK();
    return true;
  }
  if (id == IDC_BROWSE_EDIT && code == EN_CHANGE) {
    OnPathChanged();
    return true;
  }
  return false;
}

void vel_PathDlgEdit::OnOK() {
  QLineEdit* edit = editOf(m_pWnd);
  if (edit == nullptr) return;
  copyPath(m_szPath, edit->text().toStdU16String());
  if (ValidateFolderPath(m_szPath) == 0) {
    m_nResult = 1;
    m_pWnd->EndDialog(IDOK);
    return;
  }
  edit->setFocus(Qt::OtherFocusReason);
}

void vel_PathDlgEdit::OnPathChanged() {
  QLineEdit* edit = editOf(m_pWnd);
  if (edit == nullptr) return;
  copyPath(m_szPath, edit->text().toStdU16String());
  m_pWnd->EnableOK(m_szPath[0] != 0);
}

// --- vel_PathDlg ---

vel_PathDlg::vel_PathDlg(const char16_t* caption, const char16_t* prompt,
                         const char16_t* initFolder)
    : m_pOwner(QApplication::activeWindow()), m_pszPrompt(prompt) {
  copyPath(m_szCaption, caption);
  // A longer folder would open the chooser on a shortened path, a folder the user never named:
  // it opens where it opens without one instead.
  if (initFolder != nullptr && platform::BoundedLength(initFolder, kMaxPath) < kMaxPath)
    copyPath(m_szInitFolder, initFolder);
  m_wndEdit.m_pChooser = this;
}

vel_PathDlg::~vel_PathDlg() = default;

QWidget* vel_PathDlg::GetEditBox() const { return editOf(m_hDlg.data()); }

int vel_PathDlg::DoModal() {
  m_wndEdit.m_nResult = -1;
  FolderBrowseDlg dlg(m_pszPrompt,
                      [this](FolderBrowseDlg& d, FolderBrowseDlg::Event event,
                             const std::u16string& path) { OnBrowseEvent(d, event, path); });
  dlg.DoModalEx(m_pOwner.data());
  m_wndEdit.UnsubclassWindow();
  m_hDlg = nullptr;
  return m_wndEdit.m_nResult;
}

void vel_PathDlg::OnBrowseEvent(FolderBrowseDlg& dlg, FolderBrowseDlg::Event event,
                                const std::u16string& path) {
  if (event == FolderBrowseDlg::Event::Initialized) {
    onInitialized(dlg);
  } else {
    onSelChanged(dlg, path);
  }
}

void vel_PathDlg::onInitialized(FolderBrowseDlg& dlg) {
  m_hDlg = &dlg;
  if (m_szCaption[0] != 0) {
    dlg.m_strTitle = QString::fromUtf16(m_szCaption);
    dlg.setWindowTitle(dlg.m_strTitle);
  }
  m_wndEdit.SubclassWindow(dlg);
  if (QWidget* status = dlg.GetDlgItem(IDC_BROWSE_STATUS)) status->hide();

  // Over the tree's full width, from 27 to 4 pixels above its top.
  const QRect tree = dlg.Tree().geometry();
  auto* edit = new vel_SkinEdit(&dlg);
  skin::SetDlgCtrlID(edit, IDC_BROWSE_EDIT);
  edit->setGeometry(tree.left(), tree.top() - 27, tree.width(), 23);
  edit->m_crBorder = settings::kEditBorder;
  edit->setFont(dlg.font());
  edit->setFocusPolicy(Qt::StrongFocus);
  edit->setAccessibleName(QStringLiteral("文件夹"));
  // The path buffer holds 259 characters: a longer text would be checked (and created) cut short
  // without the user seeing it, so the box takes no more than that.
  edit->setMaxLength(kMaxPath - 1);
  QObject::connect(edit, &QLineEdit::textChanged, &dlg,
                   [&dlg, edit] { dlg.OnCommand(IDC_BROWSE_EDIT, EN_CHANGE, edit); });
  edit->show();

  const std::u16string initial = m_szInitFolder[0] != 0 ? std::u16string(m_szInitFolder)
                                                        : QDir::currentPath().toStdU16String();
  // A folder the tree cannot show (not created yet, or hidden) still stands in the edit box, so
  // OK offers to create it rather than the box starting empty.
  edit->setText(QString::fromStdU16String(initial));
  dlg.SetSelection(initial);
  // The box takes the keys first: a path is typed more often than clicked together, and a tree
  // taking the focus with nothing selected would select its first folder.
  edit->setFocus(Qt::OtherFocusReason);
}

void vel_PathDlg::onSelChanged(FolderBrowseDlg& dlg, const std::u16string& path) {
  // Only a place with a local file-system path can be the output folder.
  const bool local = IsDriveRootPath(path.c_str());
  const std::u16string shown = local ? path : std::u16string();
  dlg.EnableOK(local);
  dlg.SetStatusText(shown);
  if (QLineEdit* edit = editOf(&dlg)) edit->setText(QString::fromStdU16String(shown));
}
