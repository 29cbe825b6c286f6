// The platform's flags (buttons, icon, default button) are mapped to a QMessageBox here, so the
// Qt-free code that asks a question never sees Qt.
#include "quillon/app/QtMessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include "platform/message_box.h"

namespace {

int showQtBox(const std::u16string& text, const std::u16string& caption, unsigned flags) {
  namespace mb = platform::mb;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  switch (flags & mb::kIconMask) {
    case mb::kIconError: icon = QMessageBox::Critical; break;
    case mb::kIconQuestion: icon = QMessageBox::Question; break;
    case mb::kIconWarning: icon = QMessageBox::Warning; break;
    case mb::kIconInformation: icon = QMessageBox::Information; break;
    default: break;
  }
  QMessageBox::StandardButtons buttons = QMessageBox::Ok;
  switch (flags & mb::kButtonMask) {
    case mb::kOkCancel: buttons = QMessageBox::Ok | QMessageBox::Cancel; break;
    case mb::kYesNo: buttons = QMessageBox::Yes | QMessageBox::No; break;
    case mb::kYesNoCancel:
      buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
      break;
    default: break;
  }
  QWidget* owner = QApplication::activeModalWidget();
  if (!owner) owner = QApplication::activeWindow();
  QPointer<QMessageBox> box = new QMessageBox(icon, QString::fromStdU16String(caption),
                                              QString::fromStdU16String(text), buttons, owner);
  box->setTextFormat(Qt::PlainText);  // resource texts and file names are never markup
  const int answer = box->exec();
  delete box.data();
  switch (answer) {
    case QMessageBox::Yes: return mb::kIdYes;
    case QMessageBox::No: return mb::kIdNo;
    case QMessageBox::Cancel: return mb::kIdCancel;
    case QMessageBox::Ok: return mb::kIdOk;
    default:
      // Closed without a button (Esc, the window system, the end of the session): the box's
      // escape answer.
      if ((flags & mb::kButtonMask) == mb::kYesNo) return mb::kIdNo;
      if ((flags & mb::kButtonMask) == mb::kOk) return mb::kIdOk;
      return mb::kIdCancel;
  }
}

}  // namespace

void InstallQtMessageBoxes() { platform::SetMessageBoxHook(showQtBox); }

int AppMessageBox(const std::u16string& text, unsigned flags) {
  return platform::ShowMessageBox(text, QGuiApplication::applicationDisplayName().toStdU16String(),
                                  flags);
}
