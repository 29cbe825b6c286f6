// What the skinned windows need of each other, in one place: control IDs on widgets, the window
// text of any control, the parent interface through which controls send commands and
// notifications and ask for their colours (the dialog answers), and the application's main window.
#pragma once

#include <QBrush>
#include <QString>
#include <QWidget>

#include "quillon/skin/SkinTypes.h"

// Notification code of a skinned button's hover change (value 1 entered, 0 left).
constexpr int NM_SKINBTNHOVER = 0x5001;

namespace skin {

// The colours a parent gives a control that asks for them.
struct CtlColors {
  COLORREF text = 0;
  QBrush brush;
};

// Control IDs live on the widget; 0 means none.
void SetDlgCtrlID(QWidget* control, int id);
int GetDlgCtrlID(const QWidget* control);
// The direct child of dlg with that ID, or null.
QWidget* FindDlgItem(const QWidget* dlg, int id);

// The text a control shows or holds: a button's label, a label's text, an edit box's contents, a
// combo box's current text; otherwise the window title.
QString GetWindowText(const QWidget* control);
void SetWindowText(QWidget* control, const QString& text);

// The application's main window (the window whose end ends the program); null until set. Modal
// dialogs disable it for the length of their run.
void SetAppMainWnd(QWidget* window);
QWidget* AppMainWnd();

}  // namespace skin

// A window that receives its controls' commands and notifications and answers their colour
// queries. vel_SkinDlg implements it; controls reach it through their parent widget.
class vel_SkinParent {
 public:
  // A control's command: id is the control ID, code the notification (BN_CLICKED, 0, for clicks).
  // Returns whether it was handled.
  virtual bool OnCommand(int id, int code, QWidget* sender) = 0;
  // A control's notification with one int of payload (NM_SKINBTNHOVER).
  virtual void OnNotify(int id, int code, int value, QWidget* sender) = 0;
  // The colour query: true with the colours when the parent colours its controls itself; false
  // lets the control use its own colours.
  virtual bool OnCtlColor(const QWidget* control, skin::CtlColors& out) const = 0;

 protected:
  ~vel_SkinParent() = default;
};

namespace skin {

// The control's parent as a vel_SkinParent, or null.
vel_SkinParent* SkinParentOf(const QWidget* control);
// Sends the control's command to its parent synchronously; false when the parent is no
// vel_SkinParent.
bool SendCommandToParent(QWidget* control, int code);
// The colour query: the parent's answer when it colours its controls, else own (the control's
// own colours, the reflected answer).
CtlColors QueryCtlColor(const QWidget* control, const CtlColors& own);

}  // namespace skin
