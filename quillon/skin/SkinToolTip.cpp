// One event filter object serves every control: tooltip requests of registered controls are
// answered with QToolTip::showText, and WA_AlwaysShowToolTips lets tips show on inactive windows.
#include "quillon/skin/SkinToolTip.h"

#include <QApplication>
#include <QHash>
#include <QHelpEvent>
#include <QPointer>
#include <QTextDocument>
#include <QToolTip>

#include "quillon/skin/SkinWindow.h"

namespace skin {

// Keeps one text per control in a hash and answers that control's tooltip events from an event
// filter. The single instance is a child of the application object and is reached through a
// QPointer that turns null when it is destroyed, so the free functions test it first.
// CreateToolTipWnd has to run after QApplication exists and before AddToolTip, which finds
// controls by ID and so needs the IDs set.
class ToolTipWnd : public QObject {
 public:
  explicit ToolTipWnd(QObject* parent) : QObject(parent) {}

  bool Add(QWidget* control, const QString& text) {
    if (!control || text.isEmpty()) return false;
    // Only the first registration installs the filter and the clean-up; registering again just
    // replaces the text.
    if (!m_texts.contains(control)) {
      control->installEventFilter(this);
      // Without this, a new widget at the same address would inherit the old text. The pointer
      // serves only as a key here.
      connect(control, &QObject::destroyed, this, [this, control] { m_texts.remove(control); });
    }
    m_texts.insert(control, text);
    control->setAttribute(Qt::WA_AlwaysShowToolTips);
    if (control->window()) control->window()->setAttribute(Qt::WA_AlwaysShowToolTips);
    return true;
  }

  QString Text(const QWidget* control) const {
    return m_texts.value(const_cast<QWidget*>(control));
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ToolTip) {
      auto* w = static_cast<QWidget*>(watched);
      const auto it = m_texts.constFind(w);
      if (it != m_texts.constEnd()) {
        auto* help = static_cast<QHelpEvent*>(event);
        // Plain text: escape it so markup-like texts show as typed; long texts wrap.
        QToolTip::showText(help->globalPos(),
                           Qt::convertFromPlainText(it.value(), Qt::WhiteSpaceNormal), w);
        // Returning true ends the event, so the widget's own tooltip handling does not run.
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QHash<QWidget*, QString> m_texts;
};

namespace {
QPointer<ToolTipWnd>& service() {
  static QPointer<ToolTipWnd> s;
  return s;
}
}  // namespace

ToolTipWnd* CreateToolTipWnd() {
  if (!service()) service() = new ToolTipWnd(qApp);
  return service().data();
}

ToolTipWnd* ToolTipWindow() { return service().data(); }

bool AddToolTip(QWidget* dlg, const char16_t* text, int ctrlId) {
  ToolTipWnd* tip = service().data();
  if (!tip || !text) return false;
  return tip->Add(FindDlgItem(dlg, ctrlId), QString::fromUtf16(text));
}

QString ToolTipText(const QWidget* control) {
  ToolTipWnd* tip = service().data();
  return tip ? tip->Text(control) : QString();
}

}  // namespace skin
