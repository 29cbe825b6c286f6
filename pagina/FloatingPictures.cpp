// The side is where the picture stands, told by the text: with text on its right it stands left.
// Text on both sides (a figure in the middle of a three-column page) takes the side with more.
#include "pagina/FloatingPictures.h"

#include <algorithm>

namespace floating_pictures {

Float placeOf(const page_regions::LineBox& picture, const std::vector<page_regions::LineBox>& lines,
              float textLeft, float textRight) {
  const float width = picture.right - picture.left;
  if (!(width > 0) || width >= kMaxShare * (textRight - textLeft)) return Float::Inline;
  std::int32_t onLeft = 0;
  std::int32_t onRight = 0;
  for (const page_regions::LineBox& l : lines) {
    if (l.blank) continue;
    const float height = l.bottom - l.top;
    const float level = std::min(l.bottom, picture.bottom) - std::max(l.top, picture.top);
    if (height <= 0 || level < 0.5f * height) continue;
    if (l.right <= picture.left)
      ++onLeft;
    else if (l.left >= picture.right)
      ++onRight;
  }
  if (std::max(onLeft, onRight) < kMinLinesBeside) return Float::Inline;
  return onRight >= onLeft ? Float::Left : Float::Right;
}

}  // namespace floating_pictures
