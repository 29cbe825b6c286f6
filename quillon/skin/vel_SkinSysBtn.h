// vel_SkinSysBtn: a skinned caption button (close, minimise, help). It sends its parent exactly one
// command per click, during the release and only when the release lies inside its client rectangle
// (bounds included), and then gives the focus back to the widget that had it, so a caption button
// never keeps the focus. Space on the focused button and a screen reader's press action send the
// command as well.
#pragma once

#include <QPointer>

#include "quillon/skin/vel_SkinBtn.h"

class vel_SkinSysBtn : public vel_SkinBtn {
  Q_OBJECT

 public:
  explicit vel_SkinSysBtn(QWidget* parent = nullptr);

  // The widget that had the focus when this button took it; null when none or gone.
  QPointer<QWidget> m_pOldFocus;

 signals:
  // The command the button sent (also delivered to a vel_SkinParent parent).
  void commandSent(int ctrlId);

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  void onFocusChanged(QWidget* old, QWidget* now);
};
