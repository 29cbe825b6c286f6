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

// Empty on failure (the error is left to the context's callbacks). Never throws or longjmps.
std::vector<std::uint8_t> encodeImage(fz_context* ctx, fz_image* image);

}  // namespace folium
