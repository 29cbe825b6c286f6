// Reading pixels of a platform bitmap object and turning a dialog background into its window
// shape: every pixel of exactly SKIN_KEY_COLOR lies outside, everything else inside. The shape is
// returned as one-pixel-high rectangles, one per run of non-key pixels in a row, top row first and
// left to right within a row; rows are never merged.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/bitmap.h"
#include "quillon/skin/SkinTypes.h"

namespace skin {

// Colour of pixel (x, y), y counted from the top row, as 0x00RRGGBB. Handles every depth a bitmap
// object may have (1, 4, 8 bits with the palette; 16 bits as 5-5-5; 24 and 32 bits). A point
// outside the bitmap, a palette index without an entry or a row past the pixel buffer reads as 0.
std::uint32_t DibPixelRgb(const platform::DibBitmap& dib, int x, int y);

// The shape of a background: the union of the returned rectangles. A bitmap without key pixels
// gives one rectangle per row spanning the full width.
std::vector<SkinRect> BuildKeyRegion(const platform::DibBitmap& dib);

}  // namespace skin
