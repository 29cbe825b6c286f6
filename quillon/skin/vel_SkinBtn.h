// vel_SkinBtn: a push button whose whole face is one frame of a five-frame strip (normal, hover,
// pressed, disabled). The strip is borrowed from the owner: attached to m_img in the owner's
// LoadSkin, detached in its FreeSkin. The button paints nothing without a strip.
//
// Hover: the first pointer move over the button sets m_bHover, repaints and tells the parent
// NM_SKINBTNHOVER with 1; leaving tells it 0 and repaints. Parents see the notification through
// vel_SkinParent::OnNotify and anyone can connect to hoverChanged. Clicks are reported to a
// vel_SkinDlg parent as commands (the dialog connects the clicked signal). With the keyboard focus
// the skin's focus mark is drawn over the face, and Space presses the button.
#pragma once

#include <QAbstractButton>
#include <QCursor>

#include "quillon/skin/SkinButtonLogic.h"
#include "quillon/skin/vel_SkinImg.h"

class vel_SkinBtn : public QAbstractButton {
  Q_OBJECT

 public:
  explicit vel_SkinBtn(QWidget* parent = nullptr);
  ~vel_SkinBtn() override;

  // The state the next paint shows: hover from the pointer, pressed and disabled from the button.
  skin::ButtonState State() const;

  bool m_bStretch = true;
  bool m_bHover = false;
  vel_SkinImg m_img;
  QCursor m_hCursor{Qt::PointingHandCursor};

  QSize sizeHint() const override;

 signals:
  // NM_SKINBTNHOVER: entered 1 when the pointer came over the button, 0 when it left.
  void hoverChanged(int ctrlId, int entered);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  void notifyHover(int entered);
  skin::HoverTracker m_hover;
};

// Resizes the button to one frame of its strip (strip width / 5 by strip height), keeping its
// position, and raises it above its siblings. Does nothing without a strip.
void FitToFrame(vel_SkinBtn& button);
