// The platform-free half of the skinned buttons: which frame of a five-frame strip a button shows,
// where that frame is copied from and to, the hover state machine with its enter/leave
// notifications, and the caption button's release rule. The widgets keep one ButtonState value and
// ask these functions; they never decide a frame themselves.
#pragma once

#include "quillon/skin/SkinTypes.h"

namespace skin {

// Frames of a strip, left to right. The fifth frame of shipped strips is never drawn.
enum class ButtonFrame { Normal = 0, Hover = 1, Pressed = 2, Disabled = 3 };

constexpr int kStripFrames = 5;

// Width of one frame: the strip width divided by five, rounded down, so the rightmost
// width % 5 columns of a strip are never shown.
constexpr int FrameWidth(int stripWidth) { return stripWidth / kStripFrames; }

struct ButtonState {
  bool hovered = false;
  bool pressed = false;
  bool disabled = false;
};

// Disabled wins over pressed, pressed over hovered.
ButtonFrame ChooseFrame(ButtonState state);

// A copy from the strip onto the button: src is the strip area, dest the client area. With
// stretch the frame (fw x strip height) is scaled onto the whole client; without it a client-sized
// area is copied 1:1 from the frame's top-left corner (it may reach into the next frame or past the
// strip when the button is larger than a frame).
struct BlitPlan {
  SkinRect src;
  SkinRect dest;
  bool stretch = false;
};
BlitPlan ButtonBlit(ButtonState state, int stripWidth, int stripHeight, int clientWidth,
                    int clientHeight, bool stretch);

// Hover of a skinned button: the first pointer move after entering reports Entered (the button
// notifies its parent with 1 and repaints), further moves report nothing, the leave report after a
// hover reports Left (notify 0, repaint). A leave without a preceding hover reports nothing, so the
// parent sees exactly one notification each way.
enum class HoverChange { None, Entered, Left };

class HoverTracker {
 public:
  HoverChange OnMove();
  HoverChange OnLeave();
  bool Hovered() const { return m_hovered; }

 private:
  bool m_hovered = false;
};

// Caption button release rule: the release counts when left <= x <= right and top <= y <= bottom of
// the client rectangle, the bounds themselves included (so x == right, one column past the last
// pixel, still counts).
constexpr bool CaptionReleaseInside(const SkinRect& client, int x, int y) {
  return client.left <= x && x <= client.right && client.top <= y && y <= client.bottom;
}

// Focus mark: the keyboard focus shows as a dotted outline inside a control, in the list's
// selection-line colour over a white line, so that it reads on the light faces and on the blue
// caption band alike. Large faces (the command buttons) keep it further from their edge.
constexpr COLORREF kFocusMarkColor = RGB(58, 110, 165);
constexpr int FocusMarkInset(int clientWidth, int clientHeight) {
  return clientWidth >= 40 && clientHeight >= 40 ? 4 : 2;
}
// The outline's rectangle: area less inset on every side; empty when nothing would be left
// (an outline needs at least 2 x 2 pixels).
SkinRect FocusMarkRect(const SkinRect& area, int inset);

}  // namespace skin
