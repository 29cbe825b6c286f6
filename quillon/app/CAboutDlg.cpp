// The about box is built in code rather than from a dialog template: its list of libraries follows
// what the build ships, and the licence texts are found beside the program at run time.
#include "quillon/app/CAboutDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

#include "common/paths.h"
#include "platform/message_box.h"
#include "quillon/app/ResText.h"
#include "quillon/app/res/ResourceIds.h"
#include "quillon/services/ResourceClient.h"

namespace {

// Builds the about box from a fixed table of libraries and from values read at run time: the title
// from the resources, the version from the kernel data and the licence folder from the program's
// location. Each table row becomes a row of an HTML table whose link points at a file in that
// folder. A click on a link is turned back into a local path and handed to the desktop.
struct ShippedLibrary {
  const char* name;
  const char* licence;
  const char* file;  // in the licence folder
};

// What build/bin carries or links, with the licence each is shipped under. MuPDF's AGPL covers the
// whole program as distributed.
constexpr ShippedLibrary kLibraries[] = {
    {"MuPDF 1.21", "GNU AGPL 3.0 or later", "mupdf.txt"},
    {"Qt 6", "GNU LGPL 3.0", "qt6.txt"},
    {"libjpeg-turbo", "IJG licence, modified BSD", "libjpeg-turbo.txt"},
    {"libzip", "BSD 3-clause", "libzip.txt"},
    {"libcurl", "curl licence (MIT-style)", "curl.txt"},
    {"libsodium", "ISC", "libsodium.txt"},
    {"zlib", "zlib licence", "zlib.txt"},
    {"FreeType", "FreeType licence", "freetype.txt"},
    {"HarfBuzz", "MIT (Old MIT)", "harfbuzz.txt"},
    {"OpenJPEG", "BSD 2-clause", "openjpeg.txt"},
    {"jbig2dec", "GNU AGPL 3.0 or later", "jbig2dec.txt"},
    {"MuJS", "ISC", "mujs.txt"},
    {"Gumbo", "Apache 2.0", "gumbo.txt"},
};

}  // namespace

// The value is made unsigned first, so the shift brings in zeros even when the top bit is set.
// 0x00020005 gives "2.5".
QString CAboutDlg::VersionText(std::int32_t nAppVer) {
  const auto v = static_cast<std::uint32_t>(nAppVer);
  return QStringLiteral("%1.%2").arg(v >> 16).arg(v & 0xFFFF);
}

// No separator is added here, so the result relies on GetProgramFolder ending the path with a
// slash.
QString CAboutDlg::LicenceFolder() {
  char16_t folder[kMaxPath] = {};
  GetProgramFolder(folder);
  return QString::fromUtf16(folder) + QStringLiteral("licenses/");
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  const QString title = ResQText(res::kTextProductName, kMaxPath);
  setWindowTitle(title);
  const _stKernelHead* kernel = ResourceClient::KernelData();
  const QString version = kernel ? VersionText(kernel->stVerInfo.nAppVer) : QStringLiteral("?");

  auto* layout = new QVBoxLayout(this);
  auto* head = new QLabel(
      QStringLiteral("<b>%1</b><br>Version %2").arg(title.toHtmlEscaped(), version), this);
  head->setObjectName(QStringLiteral("aboutTitle"));
  layout->addWidget(head);

  const QString folder = LicenceFolder();
  QString rows;
  for (const ShippedLibrary& lib : kLibraries) {
    const QString url = QStringLiteral("file://") + folder + QString::fromLatin1(lib.file);
    rows += QStringLiteral("<tr><td>%1</td><td><a href=\"%2\">%3</a></td></tr>")
                .arg(QString::fromLatin1(lib.name), url.toHtmlEscaped(),
                     QString::fromLatin1(lib.licence));
  }
  auto* libs = new QLabel(QStringLiteral("Shipped with:<table cellspacing=\"4\">%1</table>"
                                         "Licence texts: %2")
                              .arg(rows, folder.toHtmlEscaped()),
                          this);
  libs->setObjectName(QStringLiteral("aboutLibraries"));
  libs->setTextInteractionFlags(Qt::TextBrowserInteraction);
  connect(libs, &QLabel::linkActivated, this, [](const QString& link) {
    platform::ShellOpen(QUrl(link).toLocalFile().toStdU16String());
  });
  layout->addWidget(libs);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
}
