// vel_InstWnd: the two markers a running copy of the program carries for outside programs. The
// named marker (quillon::InstanceMarker, the fixed event name) is opened when the object is
// constructed; the hidden window is a native top-level window that the application creates at
// start-up with the second fixed name as its title and never shows. Neither has any effect inside
// the program, and any number of copies run side by side.
//
// The object owns both markers: the window goes with DestroyHiddenWindow or the object, the named
// marker with the object. The QGuiApplication must exist before CreateHiddenWindow.
#pragma once

#include <QWindow>
#include <cstdint>
#include <memory>

#include "common/paths.h"
#include "quillon/services/InstanceMarker.h"

class vel_InstWnd {
 public:
  vel_InstWnd();
  virtual ~vel_InstWnd();
  vel_InstWnd(const vel_InstWnd&) = delete;
  vel_InstWnd& operator=(const vel_InstWnd&) = delete;

  // The hidden window's events, with the event type as the message; the result is ignored.
  virtual std::int32_t OnInstWndMessage(QWindow* window, int message, std::intptr_t wParam,
                                        std::intptr_t lParam) = 0;

  // Creates the native window titled m_szTitle at (100, 100), 100 x 100, without showing it. True
  // when it exists afterwards.
  bool CreateHiddenWindow();
  void DestroyHiddenWindow();

  char16_t m_szClassName[kMaxPath] = {};  // 32 to 62 letters and digits, random per process
  char16_t m_szTitle[kMaxPath] = {};      // set by the application before CreateHiddenWindow
  char16_t m_szEventName[kMaxPath] = {};
  std::unique_ptr<QWindow> m_hWnd;
  std::unique_ptr<quillon::InstanceMarker> m_hEvent;
};
