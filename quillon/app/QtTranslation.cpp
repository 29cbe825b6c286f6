// Qt's translations are looked up in Qt's own translations folder; a missing one leaves Qt's
// English texts and is not an error. A later call replaces the translation it installed before.
#include "quillon/app/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <memory>

#include <QTranslator>

bool LoadQtTranslation(const QLocale& locale) {
  static QTranslator* translator = nullptr;
  if (translator) {
    QCoreApplication::removeTranslator(translator);
    delete translator;
    translator = nullptr;
  }
  auto next = std::make_unique<QTranslator>();
  if (!next->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    return false;
  }
  if (!QCoreApplication::installTranslator(next.get())) return false;
  translator = next.release();  // lives with the process, as the translation does
  return true;
}
