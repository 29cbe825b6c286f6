// The job's events as they reach the main window's thread: posted events of three types whose
// numbers are the window message numbers the window has always used (WM_USER + 101..103), each
// with the message's two parameters, and a fourth for a scanned page whose text is being read.
// Posted events are delivered in the order of posting, so every step arrives before the end.
#pragma once

#include <QEvent>
#include <cstdint>

constexpr int WM_USER = 0x400;
constexpr int WM_JOB_BEGIN = WM_USER + 101;  // wParam: total number of steps
constexpr int WM_JOB_STEP = WM_USER + 102;   // wParam: phase, lParam: value
constexpr int WM_JOB_END = WM_USER + 103;    // wParam: stopped (1 or 0)
constexpr int WM_JOB_OCR = WM_USER + 104;    // wParam: page number; not a step of the bar
static_assert(WM_JOB_BEGIN >= QEvent::User && WM_JOB_OCR <= QEvent::MaxUser);

class JobEvent : public QEvent {
 public:
  // `item`: the queue index a step is about (the window looks its row up when it handles the
  // event); -1 for the other events.
  JobEvent(int message, std::intptr_t wParam, std::intptr_t lParam, std::int32_t item = -1)
      : QEvent(static_cast<QEvent::Type>(message)),
        m_wParam(wParam),
        m_lParam(lParam),
        m_item(item) {}
  std::intptr_t WParam() const { return m_wParam; }
  std::intptr_t LParam() const { return m_lParam; }
  std::int32_t Item() const { return m_item; }

 private:
  std::intptr_t m_wParam;
  std::intptr_t m_lParam;
  std::int32_t m_item;
};
