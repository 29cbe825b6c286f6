// vel_SkinScrollBar and its two concrete bars: a scroll bar drawn with fixed colours or from four
// optional bitmaps, as a child window of its own beside the object it scrolls. The bar keeps its
// position in the object's units, turns pointer presses, drags and auto-repeat into position
// changes and reports each change through vel_IScrollObj. All decisions live in
// skin::ScrollBarCore; this class carries them out with Qt (timers, cursor, painting).
//
// Ownership: the bar borrows its vel_IScrollObj (m_pScrollObj, set by the owner before the bar is
// shown). The four bitmaps are attached and detached by the owner (vel_SkinImg rules). The owner
// creates, places, shows and hides the bar; the bar never moves or hides itself.
#pragma once

#include <QBasicTimer>
#include <QCursor>
#include <QWidget>

#include "quillon/skin/ScrollBarCore.h"
#include "quillon/skin/SkinTypes.h"
#include "quillon/skin/vel_SkinImg.h"

class vel_SkinScrollBar : public QWidget, protected skin::ScrollBarHost {
  Q_OBJECT

 public:
  ~vel_SkinScrollBar() override;

  // Creates the bar's window: a child of `parent` at `rect`, shown unless `visible` is false.
  // The bar is a plain child window; it takes no focus and never moves by itself.
  bool Create(QWidget* parent, const QRect& rect, bool visible = true);

  // Position operations: change m_nPos by -1, +1, minus or plus a page, or n, clamped to
  // 0 .. max; a change is reported to the object and repaints the bar (ScrollBy at once).
  void LineBack() { m_core.LineBack(); }
  void LineForward() { m_core.LineForward(); }
  void PageBack() { m_core.PageBack(); }
  void PageForward() { m_core.PageForward(); }
  void ScrollBy(int n) { m_core.ScrollBy(n); }

  int GetPos() const { return m_core.m_nPos; }
  void SetScrollObj(vel_IScrollObj* obj) { m_core.m_pScrollObj = obj; }
  // The bar's state (position, arrow sizes, pressed part, drag anchor) and its logic.
  skin::ScrollBarCore& Core() { return m_core; }
  const skin::ScrollBarCore& Core() const { return m_core; }

  // One auto-repeat step; FALSE ends the repeat.
  virtual bool StepRepeat() = 0;
  virtual double GetTrackSpan() const = 0;
  virtual double GetThumbLength() const = 0;
  virtual double GetPixelsPerUnit() const = 0;

  // Look. Colours are COLORREF values (RGB()).
  bool m_bPaint = true;
  COLORREF m_crBack = RGB(228, 238, 248);
  COLORREF m_crArrowBorder = RGB(51, 114, 153);
  COLORREF m_crArrowFill = RGB(184, 226, 247);
  COLORREF m_crArrowGlyph = RGB(38, 142, 178);
  COLORREF m_crTrackLine1 = RGB(101, 164, 203);
  COLORREF m_crTrackLine2 = RGB(51, 114, 153);
  COLORREF m_crThumbBorder = RGB(90, 180, 255);
  COLORREF m_crThumbFill = RGB(250, 246, 143);
  vel_SkinImg m_imgArrow1;  // left or up arrow
  vel_SkinImg m_imgArrow2;  // right or down arrow
  vel_SkinImg m_imgTrack;
  vel_SkinImg m_imgThumb;  // drawn as three slices
  QCursor m_hCursor{Qt::PointingHandCursor};

 protected:
  vel_SkinScrollBar(skin::ScrollType type, QWidget* parent);

  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

  // skin::ScrollBarHost
  void ClientSize(int& w, int& h) const override;
  void PointerPos(int& x, int& y) const override;
  void Capture() override;
  void ReleaseCapture() override;
  void ShowHandCursor() override;
  void StartTimer(int id, int ms) override;
  void StopTimer(int id) override;
  void Invalidate() override;
  void RepaintNow() override;

  skin::ScrollBarCore m_core;

 private:
  void paintArrows(QPainter& p, int w, int h);
  void paintThumb(QPainter& p, const skin::ScrollGeometry& g, int w, int h);
  void applyCursor();

  QBasicTimer m_repeatTimer;  // ID 1
  QBasicTimer m_delayTimer;   // ID 2
  QPoint m_pointer{-1, -1};   // last pointer position the bar saw, client coordinates
  bool m_handWanted = false;
};

class vel_SkinHScrollBar : public vel_SkinScrollBar {
  Q_OBJECT
 public:
  explicit vel_SkinHScrollBar(QWidget* parent = nullptr);
  bool StepRepeat() override;
  double GetTrackSpan() const override;
  double GetThumbLength() const override;
  double GetPixelsPerUnit() const override;
};

class vel_SkinVScrollBar : public vel_SkinScrollBar {
  Q_OBJECT
 public:
  explicit vel_SkinVScrollBar(QWidget* parent = nullptr);
  bool StepRepeat() override;
  double GetTrackSpan() const override;
  double GetThumbLength() const override;
  double GetPixelsPerUnit() const override;
};
