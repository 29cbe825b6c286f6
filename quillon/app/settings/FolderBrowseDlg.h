// FolderBrowseDlg: the folder-browse window behind the folder chooser - a skinned dialog with a
// prompt, a tree of the local folders from the root '/' down, a status text and OK / Cancel. Like
// a system folder browser it knows nothing of its user: it reports its initialisation and every
// selection change to a callback, and the user may put a command filter in front of its command
// handling (the chooser takes the OK button that way) and add controls of its own.
//
// Ownership: the model, the tree and the template's controls are members; controls a user adds
// as children of the window go with the window object. The skin bitmaps are borrowed from the
// resource pack for as long as the window exists.
#pragma once

#include <QFileSystemModel>
#include <QTreeView>
#include <functional>
#include <string>

#include "quillon/skin/vel_SkinBtn.h"
#include "quillon/skin/vel_SkinDlg.h"
#include "quillon/skin/vel_SkinStatic.h"
#include "quillon/skin/vel_SkinSysBtn.h"

// Control IDs inside the browse window.
constexpr int IDC_BROWSE_TREE = 0x3741;
constexpr int IDC_BROWSE_PROMPT = 0x3742;
constexpr int IDC_BROWSE_STATUS = 0x3743;
constexpr int IDC_BROWSE_CLOSE = 1013;

class FolderBrowseDlg : public vel_SkinDlg {
  Q_OBJECT

 public:
  enum class Event { Initialized, SelChanged };
  // For SelChanged, path is the selection's file-system path, empty when the selection has none.
  using Callback =
      std::function<void(FolderBrowseDlg& dlg, Event event, const std::u16string& path)>;
  // Sees every command first; returning true means handled.
  using CommandFilter = std::function<bool(int id, int code)>;

  // prompt is borrowed and must outlive the window.
  FolderBrowseDlg(const char16_t* prompt, Callback callback);
  ~FolderBrowseDlg() override;

  // Selects the folder of that path in the tree, opening its parents. False when the tree holds
  // no such folder (missing, or hidden from the tree); the selection then stays as it was.
  bool SetSelection(const std::u16string& path);
  void EnableOK(bool enable);
  bool IsOKEnabled() const { return m_btnOK.isEnabled(); }
  void SetStatusText(const std::u16string& text);
  void SetCommandFilter(CommandFilter filter) { m_filter = std::move(filter); }
  QTreeView& Tree() { return m_tree; }
  // The file-system path of the tree's current item; empty when there is none.
  std::u16string SelectedPath() const;

  int LoadSkin() override;
  int FreeSkin() override;
  int LayoutControls() override;
  // Reports Initialized to the callback; false (the focus is set) when the callback gave a
  // control the focus.
  bool OnInitDialog() override;
  // A disabled OK button takes no command (Enter included); then the filter, then the close
  // button as Cancel, then the base handling, which ends the run on OK and on Cancel.
  bool OnCommand(int id, int code, QWidget* sender) override;

 private:
  // Opens the parents of the tree's current item and scrolls it into view.
  void revealCurrent();

  const char16_t* m_pszPrompt;
  Callback m_callback;
  CommandFilter m_filter;
  QFileSystemModel m_model;
  QTreeView m_tree;
  vel_SkinStatic m_stcPrompt;
  vel_SkinStatic m_stcStatus;
  vel_SkinBtn m_btnOK;
  vel_SkinBtn m_btnCancel;
  vel_SkinSysBtn m_btnClose;
};
