// Control IDs are kept as a dynamic property so any widget, ours or Qt's, can carry one.
#include "quillon/skin/SkinWindow.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVariant>

namespace skin {
namespace {
// Gives Qt widgets dialog-style IDs, text access and parent messaging. An ID stored on a child
// lets its dialog find it and is sent along with its commands, so it must be set before either
// use. Commands and colour queries go straight to the immediate parent widget, as direct calls,
// when it implements vel_SkinParent.
constexpr char kIdProperty[] = "quillonCtrlId";
QPointer<QWidget>& mainWnd() {
  static QPointer<QWidget> w;
  return w;
}
}  // namespace

void SetDlgCtrlID(QWidget* control, int id) {
  if (control) control->setProperty(kIdProperty, id);
}

int GetDlgCtrlID(const QWidget* control) {
  // A widget without the property yields an invalid QVariant, which converts to 0.
  return control ? control->property(kIdProperty).toInt() : 0;
}

QWidget* FindDlgItem(const QWidget* dlg, int id) {
  // ID 0 would match the first child that has no ID.
  if (!dlg || id == 0) return nullptr;
  for (QObject* child : dlg->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    // Child dialogs are in the children list too, and isWindow skips them. With duplicate IDs the
    // first child in list order wins.
    if (w && !w->isWindow() && GetDlgCtrlID(w) == id) return w;
  }
  return nullptr;
}

QString GetWindowText(const QWidget* control) {
  if (auto* b = qobject_cast<const QAbstractButton*>(control)) return b->text();
  if (auto* l = qobject_cast<const QLabel*>(control)) return l->text();
  if (auto* e = qobject_cast<const QLineEdit*>(control)) return e->text();
  if (auto* c = qobject_cast<const QComboBox*>(control)) return c->currentText();
  return control ? control->windowTitle() : QString();
}

void SetWindowText(QWidget* control, const QString& text) {
  if (auto* b = qobject_cast<QAbstractButton*>(control)) {
    b->setText(text);
  } else if (auto* l = qobject_cast<QLabel*>(control)) {
    l->setText(text);
  } else if (auto* e = qobject_cast<QLineEdit*>(control)) {
    e->setText(text);
  } else if (control) {
    control->setWindowTitle(text);
  }
}

void SetAppMainWnd(QWidget* window) { mainWnd() = window; }
QWidget* AppMainWnd() { return mainWnd().data(); }

vel_SkinParent* SkinParentOf(const QWidget* control) {
  // A window's parent is its owner, not a container, so it gets no commands or colour queries.
  if (!control || control->isWindow()) return nullptr;
  return dynamic_cast<vel_SkinParent*>(control->parentWidget());
}

CtlColors QueryCtlColor(const QWidget* control, const CtlColors& own) {
  CtlColors answer;
  if (vel_SkinParent* parent = SkinParentOf(control);
      parent && parent->OnCtlColor(control, answer)) {
    return answer;
  }
  return own;
}

bool SendCommandToParent(QWidget* control, int code) {
  vel_SkinParent* parent = SkinParentOf(control);
  if (!parent) return false;
  // OnCommand's result is dropped: true here means only that there was a parent to call.
  parent->OnCommand(GetDlgCtrlID(control), code, control);
  return true;
}

}  // namespace skin
