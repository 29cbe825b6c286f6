// CAboutDlg: the window menu's about box. It shows the product title, the installed version from
// the kernel data (major.minor of nAppVer) and the libraries the program ships with their
// licences; the full licence texts lie in the licenses/ folder beside the program and open with the
// desktop's viewer.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>

class CAboutDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CAboutDlg(QWidget* parent = nullptr);

  // "major.minor" of an nAppVer value (major in the upper 16 bits, minor in the lower 16).
  static QString VersionText(std::int32_t nAppVer);
  // The folder of the licence texts: the program's folder + "licenses/".
  static QString LicenceFolder();
};
