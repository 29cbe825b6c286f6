// Small value types shared by the skin library's platform-free logic and its widgets: colours in
// the COLORREF layout (0x00BBGGRR, built with RGB), integer rectangles with exclusive right and
// bottom edges, points, and the text format flags of the dialogs' text drawing. Nothing here
// includes Qt, so geometry and frame logic can be built and tested without a window system.
#pragma once

#include <cstdint>

using COLORREF = std::uint32_t;

constexpr COLORREF RGB(int r, int g, int b) {
  return static_cast<COLORREF>((r & 0xff) | ((g & 0xff) << 8) | ((b & 0xff) << 16));
}
constexpr int GetRValue(COLORREF c) { return static_cast<int>(c & 0xff); }
constexpr int GetGValue(COLORREF c) { return static_cast<int>((c >> 8) & 0xff); }
constexpr int GetBValue(COLORREF c) { return static_cast<int>((c >> 16) & 0xff); }

// Pixels of this exact colour lie outside a skinned window's shape.
constexpr COLORREF SKIN_KEY_COLOR = RGB(255, 0, 255);

// Text format flags (the values of the dialogs' text drawing). Combinations not listed here are
// not used by the skin library.
constexpr unsigned DT_TOP = 0x0;
constexpr unsigned DT_LEFT = 0x0;
constexpr unsigned DT_CENTER = 0x1;
constexpr unsigned DT_RIGHT = 0x2;
constexpr unsigned DT_VCENTER = 0x4;
constexpr unsigned DT_BOTTOM = 0x8;
constexpr unsigned DT_WORDBREAK = 0x10;
constexpr unsigned DT_SINGLELINE = 0x20;
constexpr unsigned DT_NOCLIP = 0x100;
constexpr unsigned DT_NOPREFIX = 0x800;
constexpr unsigned DT_END_ELLIPSIS = 0x8000;

// Dialog end codes and command notifications used by the skinned dialogs.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int BN_CLICKED = 0;

struct SkinPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const SkinPoint&, const SkinPoint&) = default;
};

// left/top inclusive, right/bottom exclusive, as window rectangles are. The one rectangle of the
// skin's logic: painting, scroll bar parts, list rows and bar placement.
struct SkinRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  // Strict on every side: a point on the first column or row of the rectangle is outside (the
  // scroll bar's hit test).
  bool StrictlyContains(int x, int y) const {
    return left < x && x < right && top < y && y < bottom;
  }
  friend bool operator==(const SkinRect&, const SkinRect&) = default;
};

namespace skin {

// Longest text a control shows (a list's cell or title, a label, a combo box's face, a check
// box's text), in UTF-16 code units; a longer one is cut.
constexpr int kMaxItemText = 260;

}  // namespace skin
