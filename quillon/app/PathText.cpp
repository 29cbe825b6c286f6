// Windows keeps names as UTF-16, so the conversions go through it there; on Linux through the
// bytes, so that a name that is no valid UTF-8 still reaches the file it names.
#include "quillon/app/PathText.h"

#include <QFile>

#include "platform/utf.h"

QString PathText(const std::filesystem::path& path) {
#ifdef _WIN32
  return QString::fromStdWString(path.native());
#else
  return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

std::filesystem::path TextPath(const QString& text) {
#ifdef _WIN32
  return std::filesystem::path(text.toStdWString());
#else
  return std::filesystem::path(QFile::encodeName(text).toStdString());
#endif
}

std::string PathBytes(const std::filesystem::path& path) {
#ifdef _WIN32
  return platform::ToUtf8(path.u16string());
#else
  return path.native();
#endif
}

QString BytesPathText(const std::string& bytes) {
#ifdef _WIN32
  return QString::fromStdU16String(platform::ToUtf16(bytes));
#else
  return QFile::decodeName(QByteArray::fromStdString(bytes));
#endif
}
