// loader: the program the user starts. Qt is used for its one question box only, and only when
// there is a question to ask; it trusts exactly the signing key compiled in from update_key.h.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "loader/Loader.h"
#include "platform/message_box.h"
#include "platform/process_env.h"
#include "update_key.h"

#ifdef QUILLON_LOADER_QT
#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>

namespace {

bool haveDisplay() {
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("QT_QPA_PLATFORM");
}

}  // namespace
#endif

int main(int argc, char** argv) {
  // Windows hands main its arguments in the ANSI code page: read them again as UTF-8.
  platform::Utf8Argv utf8(argc, argv);
  argc = utf8.argc();
  argv = utf8.argv();
  const auto key = ParsePublicKeyHex(QUILLON_UPDATE_PUBLIC_KEY);
#ifdef QUILLON_LOADER_QT
  std::unique_ptr<QApplication> app;
  QTranslator translator;
  platform::SetMessageBoxHook(
      [&](const std::u16string& text, const std::u16string& caption, unsigned) {
        // Without a display the question cannot be asked: the answer is No and the program starts.
        if (!haveDisplay()) return platform::mb::kIdNo;
        if (!app) {
          app = std::make_unique<QApplication>(argc, argv);
          if (translator.load(QLocale(QLocale::Chinese, QLocale::China), "qtbase", "_",
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QApplication::installTranslator(&translator);
          }
        }
        QMessageBox box(QMessageBox::Question, QString::fromStdU16String(caption),
                        QString::fromStdU16String(text), QMessageBox::Yes | QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? platform::mb::kIdYes : platform::mb::kIdNo;
      });
#endif
  RunLoader(key, PathsToPassOn(argc, argv));
  return 0;
}
