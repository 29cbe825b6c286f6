// A drag source for the desktop test, as a file manager is one: a small window titled
// "quillon-drag-source" that starts a drag of the files and folders named on its command line
// (file URLs, copy action) as soon as it is pressed. The test moves the real pointer with xdotool
// from here to the main window, so the drop arrives through the window system's protocol (XDND).
// Each finished drag prints "drag-ended <action>" (0 ignored, 1 copied).
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace {

class DragSource : public QWidget {
 public:
  explicit DragSource(QList<QUrl> urls) : m_urls(std::move(urls)) {}

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return;
    auto* data = new QMimeData;  // the drag owns it
    data->setUrls(m_urls);
    // Qt keeps the drag, and with it the data the target fetches after the drop, beyond exec():
    // it deletes the object itself.
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const Qt::DropAction action = drag->exec(Qt::CopyAction);
    std::printf("drag-ended %d\n", static_cast<int>(action));
    std::fflush(stdout);
  }

 private:
  QList<QUrl> m_urls;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QList<QUrl> urls;
  for (int i = 1; i < argc; ++i) urls << QUrl::fromLocalFile(QString::fromLocal8Bit(argv[i]));
  DragSource window(urls);
  window.setWindowTitle(QStringLiteral("quillon-drag-source"));
  window.setGeometry(20, 20, 200, 150);
  window.show();
  return app.exec();
}
