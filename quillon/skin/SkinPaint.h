// What the plain skinned controls and the dialog frame paint, as platform-free routines over a
// SkinCanvas plus the small pieces of frame geometry (drag band, title rectangle, progress fill).
// The widgets gather their colours and state into the *Look records and call these.
#pragma once

#include <string_view>

#include "quillon/skin/SkinCanvas.h"
#include "quillon/skin/SkinTypes.h"

namespace skin {

// --- dialog frame ---

// A press or move at client y lies in the drag band when y <= captionHeight (the band spans the
// whole width) and dragging is on.
constexpr bool InDragBand(int y, int captionHeight, bool dragMove) {
  return dragMove && y <= captionHeight;
}

// The title is drawn into (titleX, titleY, width, titleY + captionHeight), clipped to it.
constexpr SkinRect TitleRect(int titleX, int titleY, int width, int captionHeight) {
  return {titleX, titleY, width, titleY + captionHeight};
}

// --- outline shared by the combo box, its list and the edit box ---

// Lines (0,0) -> (w-1,0) -> (w-1,h-1) -> (0,h-1) -> (0,0) with a 1-pixel pen.
void PaintOutline(SkinCanvas& dc, int w, int h, COLORREF color);

// --- check box ---

struct CheckBoxLook {
  COLORREF back;
  COLORREF boxBorder;
  COLORREF boxInner;
  COLORREF boxInnerHover;
  COLORREF boxFill;
  COLORREF text;
  COLORREF check;
};

// The box at (L+1, T+2, L+13, T+14), its inner ring, the label (single line, vertically centred,
// ellipsis at the end) in (L+16, T-3, R, B-1) and, when checked, the two tick lines.
void PaintCheckBox(SkinCanvas& dc, const SkinRect& client, const CheckBoxLook& look, bool hover,
                   bool checked, std::u16string_view text);

// --- combo box and its drop-down list ---

struct ComboLook {
  COLORREF border;
  COLORREF textBack;
  COLORREF buttonBorder;
  COLORREF arrow;
  COLORREF text;
  COLORREF backBrush;
};

// The drop button rectangle of a combo box client rectangle: (R-18, T+4, R-3, B-4).
constexpr SkinRect ComboButtonRect(const SkinRect& c) {
  return {c.right - 18, c.top + 4, c.right - 3, c.bottom - 4};
}

// Steps 1 to 4 of the combo box face: background, outline, drop button with chevron, text.
void PaintComboFace(SkinCanvas& dc, const SkinRect& client, const ComboLook& look,
                    std::u16string_view text);

struct ListItemLook {
  COLORREF border;
  COLORREF back;
  COLORREF text;
  COLORREF focusBack;
  COLORREF focusText;
};

// One item of the drop-down list: the item background in the focus or normal colour and the text
// at item left + 5, single line, vertically centred. The list's outline is the list window's
// one-pixel edge around the items (vel_SkinListBox gives the window that edge in the border
// colour), so items never paint over it.
void PaintListItem(SkinCanvas& dc, const SkinRect& item, const ListItemLook& look, bool focused,
                   std::u16string_view text);

// --- progress bar ---

// Fill width of the inner rectangle: trunc(iw / range * pos) computed in doubles, at most iw.
// A range of 0 or below, a position of 0 or below, or an inner width of 0 or below gives 0 (the
// division by a zero range is defined as no fill rather than left to the floating-point result).
int ProgressFillWidth(int iw, int range, int pos);

struct ProgressLook {
  COLORREF border;
  COLORREF back;
  COLORREF bar;
};

// Outline (0,0,cw,ch) filled with the background, then the inner rectangle's left part filled with
// the bar colour.
void PaintProgress(SkinCanvas& dc, int cw, int ch, const ProgressLook& look, int range, int pos);

}  // namespace skin
