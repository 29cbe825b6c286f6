// Qt's own texts (standard buttons, the file dialog) in the user's language: the qtbase
// translation of Debian's qt6-translations-l10n for a locale, installed once for the process.
#pragma once

#include <QLocale>

// Installs qtbase_<locale> (replacing one installed before). True when a translation was found;
// English needs none and returns false.
bool LoadQtTranslation(const QLocale& locale);
