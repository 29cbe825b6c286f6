// Turns an image of the page into the bytes a document embeds: the stored JPEG stream when it can
// pass unchanged (plain RGB or grey, nothing that changes its pixels), PNG otherwise, with a soft
// mask or a stencil becoming the alpha channel (a 1-bit stencil: a 1-bit grey PNG, black where it
// paints, its other value transparent). The PNG holds the pixels MuPDF paints; grey stays grey.
#pragma once

#include <cstdint>
#include <vector>

extern "C" {
#include <mupdf/fitz.h>
}

namespace folium {

struct EncodedImage {
  std::vector<std::uint8_t> bytes;  // empty on failure (the error is left to the callbacks)
  std::int32_t width = 0;           // the pixels the bytes hold
  std::int32_t height = 0;
};

// The largest factor encodeImage shrinks by.
constexpr int kMaxShrink = 32;

// `shrink` (2..kMaxShrink) lets a bitonal image whose stored rows pass straight be averaged down
// that many times each way, into 8-bit grey or grey+alpha; other images keep their pixels. Never
// throws or longjmps.
EncodedImage encodeImage(fz_context* ctx, fz_image* image, int shrink = 1);

}  // namespace folium
