// For reading a page's text alone: the images the page draws are given stand-ins, so that MuPDF
// reads and decodes no image data for a page whose pictures nobody looks at. A JPEG 2000 picture
// is decoded whole as soon as MuPDF loads it, and a compressed one unpacked: on a page of photos
// that was most of the text's time.
#pragma once

extern "C" {
#include <mupdf/fitz.h>
}

namespace folium {

// Puts a one-pixel stand-in into the document's store for every image XObject that the page's
// resources name, and those of the forms they name (MuPDF takes an image from the store before
// it loads it). Only for a page run whose device ignores images; images already in the store are
// left alone. Never throws: what cannot be done is left to MuPDF's ordinary loading.
void standInPageImages(fz_context* ctx, fz_page* page) noexcept;

}  // namespace folium
