// Whether a picture stands beside text: a drawing or image narrower than most of the page's text
// width with lines of text on its left or right, level with it, is written as a floating picture
// that the text flows around; one standing alone across its column stays inline. Works on bare
// boxes (page units, y down). Never throws beyond std::bad_alloc.
#pragma once

#include <cstdint>
#include <vector>

#include "pagina/PageRegions.h"

namespace floating_pictures {

// A picture this share of the page's text width or wider stands alone.
constexpr float kMaxShare = 0.62f;
// Text beside it: at least this many lines level with it (most of their height beside it).
constexpr std::int32_t kMinLinesBeside = 3;

enum class Float { Inline, Left, Right };  // Left: the picture stands left, the text on its right

// `picture` on a page whose text lines are `lines` (blank ones and other pictures are passed with
// `blank` set and count for nothing); `textLeft` and `textRight` are the page's text margins.
Float placeOf(const page_regions::LineBox& picture, const std::vector<page_regions::LineBox>& lines,
              float textLeft, float textRight);

}  // namespace floating_pictures
