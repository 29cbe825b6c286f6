// The hidden window is a plain native window, created and destroyed on the window's thread; its
// events are forwarded to the owner only while the owner exists.
#include "quillon/app/vel_InstWnd.h"

#include <QEvent>
#include <cstdlib>
#include <string>

#include "common/format.h"

namespace {

// The window's procedure: events go to the owner stored in its user-data slot, then on to the
// default handling.
class HiddenWindow : public QWindow {
 public:
  explicit HiddenWindow(vel_InstWnd* owner) : m_owner(owner) {}
  // Before the owner goes: the window's own destruction still sends events.
  void Detach() { m_owner = nullptr; }

 protected:
  bool event(QEvent* e) override {
    if (m_owner) m_owner->OnInstWndMessage(this, static_cast<int>(e->type()), 0, 0);
    return QWindow::event(e);
  }

 private:
  vel_InstWnd* m_owner;
};

}  // namespace

vel_InstWnd::vel_InstWnd() {
  int length = std::rand() % 64;
  if (length < 32) length = 32;
  RandomAlnumString(m_szClassName, length);
  const std::u16string event = quillon::kInstanceEventName;
  event.copy(m_szEventName, event.size());
  m_hEvent = std::make_unique<quillon::InstanceMarker>(event);
}

vel_InstWnd::~vel_InstWnd() { DestroyHiddenWindow(); }

bool vel_InstWnd::CreateHiddenWindow() {
  if (m_hWnd) return true;
  auto window = std::make_unique<HiddenWindow>(this);
  window->setObjectName(QString::fromUtf16(m_szClassName));
  window->setTitle(QString::fromUtf16(m_szTitle));
  window->setGeometry(100, 100, 100, 100);
  window->create();  // a native window exists from here on; show() is never called
  if (window->handle() == nullptr) return false;
  m_hWnd = std::move(window);
  return true;
}

void vel_InstWnd::DestroyHiddenWindow() {
  if (!m_hWnd) return;
  static_cast<HiddenWindow*>(m_hWnd.get())->Detach();
  m_hWnd.reset();
}
