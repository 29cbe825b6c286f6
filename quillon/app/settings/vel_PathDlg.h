// vel_PathDlg: the folder chooser of the settings dialog. It runs the folder-browse window
// (FolderBrowseDlg) and changes it in three ways: an edit box above the folder tree always shows
// the selected path and accepts a typed one, the OK button is taken over so that the path is
// checked first (ValidateFolderPath), and a folder that does not exist yet is offered for creation.
//
// One chooser per use: construct, DoModal once, read GetPath(), destroy. The prompt is borrowed
// and must outlive DoModal; caption and initial folder are copied (259 characters at most).
#pragma once

#include <QPointer>
#include <QWidget>
#include <string>

#include "common/paths.h"
#include "quillon/app/settings/FolderBrowseDlg.h"

// The edit box the chooser adds to the browse window.
constexpr int IDC_BROWSE_EDIT = 0x3744;
// The edit box's change notification.
constexpr int EN_CHANGE = 0x0300;

class vel_PathDlg;

// The chooser's hold on the browse window while it is shown: it sees the window's commands
// before the window does, takes the OK button and follows the edit box.
class vel_PathDlgEdit {
 public:
  // Puts this object in front of the window's command handling; UnsubclassWindow undoes it.
  void SubclassWindow(FolderBrowseDlg& dlg);
  void UnsubclassWindow();
  // The window's commands: IDOK runs the OK check, EN_CHANGE from the edit box the path change.
  bool OnCommand(int id, int code);

  vel_PathDlg* m_pChooser = nullptr;
  int m_nResult = -1;                // 1 once an OK was accepted
  char16_t m_szPath[kMaxPath] = {};  // the edit box's path; after an accepted OK the folder

 private:
  void OnOK();
  void OnPathChanged();
  QPointer<FolderBrowseDlg> m_pWnd;
};

class vel_PathDlg {
 public:
  // Any argument may be null: no caption keeps the window's own, no initial folder means the
  // process's current directory.
  vel_PathDlg(const char16_t* caption, const char16_t* prompt, const char16_t* initFolder);
  ~vel_PathDlg();
  vel_PathDlg(const vel_PathDlg&) = delete;
  vel_PathDlg& operator=(const vel_PathDlg&) = delete;

  // 1 when the user confirmed a usable folder (then in GetPath()), -1 otherwise.
  int DoModal();
  const char16_t* GetPath() const { return m_wndEdit.m_szPath; }
  // The browse window while DoModal runs, else null.
  FolderBrowseDlg* GetDlgWindow() const { return m_hDlg.data(); }
  // The added edit box while DoModal runs, else null.
  QWidget* GetEditBox() const;

  // The browse window's callback: initialisation and selection changes.
  void OnBrowseEvent(FolderBrowseDlg& dlg, FolderBrowseDlg::Event event,
                     const std::u16string& path);

 private:
  void onInitialized(FolderBrowseDlg& dlg);
  void onSelChanged(FolderBrowseDlg& dlg, const std::u16string& path);

  QPointer<QWidget> m_pOwner;
  char16_t m_szCaption[kMaxPath] = {};
  char16_t m_szInitFolder[kMaxPath] = {};
  const char16_t* m_pszPrompt = nullptr;
  QPointer<FolderBrowseDlg> m_hDlg;
  vel_PathDlgEdit m_wndEdit;
};
