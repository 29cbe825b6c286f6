// vel_SkinDlg: the base of every dialog of the program. The dialog is built from a dialog template
// (DlgTemplate.h) as a frameless top-level window; it takes the size and shape of its background
// bitmap, paints that bitmap and an optional title, moves with the pointer when pressed in the band
// along its top edge, gives its controls one text colour and background brush, and by default stays
// open on Enter and Esc. Subclasses supply bitmaps and layout through the five virtual operations
// LoadSkin, FreeSkin, GetDlgTemplate, LayoutControls and DoModalEx.
//
// Windows and objects: the dialog is a window without a Qt parent (the owner is only its transient
// parent), so disabling the owner never disables the dialog. The owner of the vel_SkinDlg object
// deletes it. Member controls bound with BindControl belong to the subclass; controls the template
// creates for unbound IDs belong to the dialog window and go when it is destroyed. The background
// bitmap is borrowed: FreeSkin detaches and returns it; one still attached when the object dies is
// deleted with it.
//
// Subclasses that override FreeSkin call DestroyWindow() in their own destructor when their window
// may still exist, so that their FreeSkin (not only this class's) runs.
#pragma once

#include <QBrush>
#include <QCursor>
#include <QDialog>
#include <QFont>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <map>
#include <vector>

#include "quillon/skin/DlgTemplate.h"
#include "quillon/skin/SkinWindow.h"
#include "quillon/skin/vel_SkinImg.h"

class vel_SkinDlg : public QDialog, public vel_SkinParent {
  Q_OBJECT

 public:
  // nIDTemplate 0: no template (until Create names one or InitModalIndirect gives one).
  explicit vel_SkinDlg(int nIDTemplate = 0, QWidget* pParentWnd = nullptr);
  ~vel_SkinDlg() override;

  // --- the base dialog's operations ---
  // Modeless creation (the template-name form): records the template ID (and takes it as the help
  // ID when none is set), builds the window from GetDlgTemplate() and runs OnInitDialog. The window
  // is shown only when the template has WS_VISIBLE. False when no template can be had or a window
  // exists already.
  virtual bool Create(int nIDTemplate, QWidget* pParentWnd = nullptr);
  virtual bool OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();

  // --- the five skin operations, in slot order ---
  virtual int LoadSkin();
  virtual int FreeSkin();
  // The template named by the dialog's template ID among the program's templates, or null.
  virtual const skin::DlgTemplate* GetDlgTemplate();
  virtual int LayoutControls();
  // Runs the dialog modally with the given owner (null: the active window, else the application's
  // main window) and returns the end code; -1 without a template, when creation fails or when an
  // exception ends the run. The owner and the main window are disabled for the run and re-enabled
  // after it; the window is destroyed before returning.
  virtual int DoModalEx(QWidget* parent = nullptr);

  // Gives the dialog an in-memory template for dialogs without a template ID (borrowed; must
  // outlive the runs).
  void InitModalIndirect(const skin::DlgTemplate* tpl) { m_pIndirect = tpl; }
  // The base dialog's end handling: ends a modal run with nResult, hides a modeless dialog.
  void EndDialog(int nResult);
  // Destroys the window: OnDestroy (which calls FreeSkin), then the template's own controls go.
  void DestroyWindow();
  bool IsWindowCreated() const { return m_bCreated; }
  int GetTemplateId() const { return m_nIDTemplate; }
  int GetHelpId() const { return m_nIDHelp; }
  QWidget* GetParentWnd() const { return m_pParentWnd.data(); }
  QWidget* GetDlgItem(int id) const { return skin::FindDlgItem(this, id); }
  // Makes control the widget used for template control id (a member control of a subclass). Call
  // before the window is created; the widget stays owned by the caller.
  void BindControl(int id, QWidget* control);

  // --- vel_SkinParent ---
  // IDOK goes to OnOK, IDCANCEL to OnCancel; every command is also announced by commandReceived.
  bool OnCommand(int id, int code, QWidget* sender) override;
  void OnNotify(int id, int code, int value, QWidget* sender) override;
  // While m_bCtlColor is set: text m_crCtlText, brush m_hCtlBrush, for every control.
  bool OnCtlColor(const QWidget* control, skin::CtlColors& out) const override;

  // Members, with their initial values.
  vel_SkinImg m_imgBack;
  int m_nTitleX = 40;
  int m_nTitleY = 8;
  int m_nCaptionHeight = 25;
  bool m_bDragMove = true;
  bool m_bIgnoreCancel = true;
  bool m_bIgnoreOK = true;
  bool m_bCtlColor = true;
  int m_nWidth = 0;
  int m_nHeight = 0;
  COLORREF m_crCtlText = RGB(182, 182, 182);
  COLORREF m_crTitle = RGB(255, 255, 255);
  QBrush m_hCtlBrush{QColor(51, 50, 52)};
  QCursor m_hDragCursor{Qt::SizeAllCursor};
  QFont m_fontTitle;  // "Tahoma", 11 pixels, bold (set in the constructor)
  QString m_strTitle;

 signals:
  void commandReceived(int id, int code);
  void notifyReceived(int id, int code, int value);

 protected:
  // The window's destruction: FreeSkin.
  virtual void OnDestroy();
  // The widget made for a template control no member is bound to.
  virtual QWidget* CreateDefaultControl(const skin::DlgItemTemplate& item);
  // Whether a manual drag (the fallback when the window system cannot move the window) is running.
  bool IsDragging() const { return m_bDragging; }

  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  // A close request (window system, QWidget::close, QApplication::quit) is the Cancel command and
  // is refused while m_bIgnoreCancel is set; note that QApplication::quit() gives up when a window
  // refuses, so a program ends its loop with QCoreApplication::exit().
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  const skin::DlgTemplate* currentTemplate();
  bool buildWindow(const skin::DlgTemplate& tpl, QWidget* owner);
  void applyPlainControlColors();
  void applyTabOrder();
  QWidget* defaultOwner() const;

  int m_nIDTemplate = 0;
  int m_nIDHelp = 0;
  const skin::DlgTemplate* m_pIndirect = nullptr;
  const skin::DlgTemplate* m_pBuiltFrom = nullptr;
  QPointer<QWidget> m_pParentWnd;
  std::map<int, QPointer<QWidget>> m_bound;
  std::vector<QPointer<QWidget>> m_ownControls;
  std::vector<QMetaObject::Connection> m_connections;
  bool m_bCreated = false;
  bool m_bContinueModal = false;
  bool m_bInModalLoop = false;
  int m_nModalResult = -1;
  bool m_bDragging = false;
  QPoint m_dragOffset;
  QPointer<QWidget> m_pLastFocus;  // the control that had the focus last, given it back
};
