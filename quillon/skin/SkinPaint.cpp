// The paint routines of the plain skinned controls, coordinate for coordinate as the controls are
// specified; see SkinPaint.h for the shapes.
#include "quillon/skin/SkinPaint.h"

#include <algorithm>
#include <cmath>

namespace skin {

// Turns each control's colours and state into a fixed series of canvas calls that run back to
// front, so a later call covers what an earlier one drew. The check box and the list item place
// everything relative to the rectangle they get, while the outline and the progress bar start at
// (0, 0). No state is kept between calls.
void PaintOutline(SkinCanvas& dc, int w, int h, COLORREF color) {
  dc.Line({0, 0}, {w - 1, 0}, color, 1);
  dc.Line({w - 1, 0}, {w - 1, h - 1}, color, 1);
  dc.Line({w - 1, h - 1}, {0, h - 1}, color, 1);
  dc.Line({0, h - 1}, {0, 0}, color, 1);
}

void PaintCheckBox(SkinCanvas& dc, const SkinRect& c, const CheckBoxLook& look, bool hover,
                   bool checked, std::u16string_view text) {
  const int L = c.left;
  const int T = c.top;
  dc.FillRect(c, look.back);
  dc.Rectangle({L + 1, T + 2, L + 13, T + 14}, look.boxBorder, 1, look.boxFill);
  dc.Rectangle({L + 3, T + 4, L + 12, T + 13}, hover ? look.boxInnerHover : look.boxInner, 2,
               look.boxFill);
  dc.Text({L + 16, T - 3, c.right, c.bottom - 1}, text.substr(0, kMaxItemText), look.text,
          std::nullopt, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  if (checked) {
    dc.Line({L + 3, T + 7}, {L + 6, T + 10}, look.check, 2);
    dc.Line({L + 5, T + 10}, {L + 10, T + 5}, look.check, 2);
  }
}

void PaintComboFace(SkinCanvas& dc, const SkinRect& c, const ComboLook& look,
                    std::u16string_view text) {
  dc.FillRect(c, look.backBrush);
  PaintOutline(dc, c.Width(), c.Height(), look.border);
  const int R = c.right;
  const int T = c.top;
  // The drop button takes the surface's default brush, which is white.
  dc.Rectangle(ComboButtonRect(c), look.buttonBorder, 1, RGB(255, 255, 255));
  dc.Line({R - 14, T + 11}, {R - 11, T + 14}, look.arrow, 1);
  dc.Line({R - 11, T + 14}, {R - 7, T + 10}, look.arrow, 1);
  dc.Text({c.left + 5, c.top, c.right, c.bottom}, text.substr(0, kMaxItemText), look.text,
          look.textBack, DT_SINGLELINE | DT_VCENTER);
}

void PaintListItem(SkinCanvas& dc, const SkinRect& item, const ListItemLook& look, bool focused,
                   std::u16string_view text) {
  const COLORREF back = focused ? look.focusBack : look.back;
  const COLORREF fore = focused ? look.focusText : look.text;
  dc.FillRect(item, back);
  dc.Text({item.left + 5, item.top, item.right, item.bottom}, text, fore, std::nullopt,
          DT_SINGLELINE | DT_VCENTER);
}

int ProgressFillWidth(int iw, int range, int pos) {
  if (iw <= 0 || range <= 0 || pos <= 0) return 0;
  // Doubles keep the fraction: iw 375, range 48, pos 17 gives 7.8125 * 17 = 132.8, so 132; integer
  // division would give 119.
  const double fill = static_cast<double>(iw) / static_cast<double>(range) * pos;
  // Also covers a position beyond the range.
  if (fill >= iw) return iw;
  return static_cast<int>(std::trunc(fill));
}

void PaintProgress(SkinCanvas& dc, int cw, int ch, const ProgressLook& look, int range, int pos) {
  dc.Rectangle({0, 0, cw, ch}, look.border, 1, look.back);
  const SkinRect inner{1, 1, cw - 1, ch - 1};
  const int fill = ProgressFillWidth(inner.Width(), range, pos);
  if (fill > 0) dc.FillRect({inner.left, inner.top, inner.left + fill, inner.bottom}, look.bar);
}

}  // namespace skin
