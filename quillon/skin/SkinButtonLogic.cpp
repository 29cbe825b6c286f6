// Frame choice and hover transitions of the skinned buttons.
#include "quillon/skin/SkinButtonLogic.h"

namespace skin {

// Maps a button's state flags to one strip frame, turns that frame into a copy plan, and reduces
// repeated pointer events to single hover transitions through one stored flag.
ButtonFrame ChooseFrame(ButtonState state) {
  if (state.disabled) return ButtonFrame::Disabled;
  if (state.pressed) return ButtonFrame::Pressed;
  if (state.hovered) return ButtonFrame::Hover;
  return ButtonFrame::Normal;
}

BlitPlan ButtonBlit(ButtonState state, int stripWidth, int stripHeight, int clientWidth,
                    int clientHeight, bool stretch) {
  const int fw = FrameWidth(stripWidth);
  // The enum value doubles as the frame index: a 250-pixel strip has 50-pixel frames, so Pressed
  // (2) starts at x = 100.
  const int sx = static_cast<int>(ChooseFrame(state)) * fw;
  BlitPlan plan;
  plan.stretch = stretch;
  plan.dest = {0, 0, clientWidth, clientHeight};
  plan.src = stretch ? SkinRect{sx, 0, sx + fw, stripHeight}
                     : SkinRect{sx, 0, sx + clientWidth, clientHeight};
  return plan;
}

HoverChange HoverTracker::OnMove() {
  if (m_hovered) return HoverChange::None;
  m_hovered = true;
  return HoverChange::Entered;
}

HoverChange HoverTracker::OnLeave() {
  if (!m_hovered) return HoverChange::None;
  m_hovered = false;
  return HoverChange::Left;
}

SkinRect FocusMarkRect(const SkinRect& area, int inset) {
  const SkinRect r{area.left + inset, area.top + inset, area.right - inset, area.bottom - inset};
  if (r.Width() < 2 || r.Height() < 2) return {};
  return r;
}

}  // namespace skin
