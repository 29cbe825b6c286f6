// The MuPDF calls live in plain C-style helpers: inside fz_try only C calls and fz_var'd locals,
// so a longjmp never crosses a C++ object with a destructor.
#include "folium/ImageEncoder.h"

#include <cstring>

namespace folium {
namespace {

bool isPlainJpeg(fz_context* ctx, fz_image* image, fz_compressed_buffer* stored) {
  if (stored == nullptr || stored->params.type != FZ_IMAGE_JPEG) return false;
  if (image->mask != nullptr || image->imagemask || image->use_decode || image->use_colorkey) {
    return false;
  }
  if (stored->params.u.jpeg.color_transform != -1) return false;
  return image->colorspace != nullptr && (fz_colorspace_is_rgb(ctx, image->colorspace) ||
                                          fz_colorspace_is_gray(ctx, image->colorspace));
}

// Nearest-neighbour resample of a one-channel pixmap to w x h (a soft mask may have its own size).
fz_pixmap* resampleMask(fz_context* ctx, fz_pixmap* mask, int w, int h) {
  fz_pixmap* out = fz_new_pixmap(ctx, fz_device_gray(ctx), w, h, nullptr, 0);
  const unsigned char* src = fz_pixmap_samples(ctx, mask);
  const std::ptrdiff_t srcStride = fz_pixmap_stride(ctx, mask);
  const int sn = fz_pixmap_components(ctx, mask);
  const int sw = fz_pixmap_width(ctx, mask);
  const int sh = fz_pixmap_height(ctx, mask);
  unsigned char* dst = fz_pixmap_samples(ctx, out);
  const std::ptrdiff_t dstStride = fz_pixmap_stride(ctx, out);
  for (int y = 0; y < h; ++y) {
    const unsigned char* row = src + static_cast<std::ptrdiff_t>(y) * sh / h * srcStride;
    for (int x = 0; x < w; ++x) {
      dst[y * dstStride + x] = row[static_cast<std::ptrdiff_t>(x) * sw / w * sn];
    }
  }
  return out;
}

// A stencil (image mask) paints black where its alpha is set: grey plus alpha, half the bytes of
// RGBA (scanned pages are stencils of 100 megapixels and more).
fz_pixmap* stencilToGreyAlpha(fz_context* ctx, fz_pixmap* alpha) {
  const int w = fz_pixmap_width(ctx, alpha);
  const int h = fz_pixmap_height(ctx, alpha);
  const int an = fz_pixmap_components(ctx, alpha);
  fz_pixmap* out = fz_new_pixmap(ctx, fz_device_gray(ctx), w, h, nullptr, 1);
  const unsigned char* src = fz_pixmap_samples(ctx, alpha);
  const std::ptrdiff_t srcStride = fz_pixmap_stride(ctx, alpha);
  unsigned char* dst = fz_pixmap_samples(ctx, out);
  const std::ptrdiff_t dstStride = fz_pixmap_stride(ctx, out);
  for (int y = 0; y < h; ++y) {
    const unsigned char* s = src + y * srcStride;
    unsigned char* d = dst + y * dstStride;
    for (int x = 0; x < w; ++x) {
      d[2 * x] = 0;
      d[2 * x + 1] = s[x * an + an - 1];
    }
  }
  return out;
}

// Returns a new buffer (the caller drops it) or null: the stored JPEG stream itself when it can
// pass unchanged, else a PNG encoding.
fz_buffer* encodeC(fz_context* ctx, fz_image* image) {
  fz_buffer* result = nullptr;
  fz_pixmap* pix = nullptr;
  fz_pixmap* rgb = nullptr;
  fz_pixmap* maskPix = nullptr;
  fz_pixmap* maskGray = nullptr;
  fz_pixmap* combined = nullptr;
  fz_var(result);
  fz_var(pix);
  fz_var(rgb);
  fz_var(maskPix);
  fz_var(maskGray);
  fz_var(combined);
  fz_try(ctx) {
    fz_compressed_buffer* stored = fz_compressed_image_buffer(ctx, image);
    if (isPlainJpeg(ctx, image, stored)) {
      result = fz_keep_buffer(ctx, stored->buffer);
    } else {
      pix = fz_get_pixmap_from_image(ctx, image, nullptr, nullptr, nullptr, nullptr);
      fz_pixmap* out = nullptr;
      if (fz_pixmap_colorspace(ctx, pix) == nullptr) {
        rgb = stencilToGreyAlpha(ctx, pix);
        out = rgb;
      } else {
        rgb = fz_convert_pixmap(ctx, pix, fz_device_rgb(ctx), nullptr, nullptr,
                                fz_default_color_params, fz_pixmap_alpha(ctx, pix));
        out = rgb;
        if (image->mask != nullptr && !fz_pixmap_alpha(ctx, rgb)) {
          maskPix = fz_get_pixmap_from_image(ctx, image->mask, nullptr, nullptr, nullptr, nullptr);
          const int w = fz_pixmap_width(ctx, rgb);
          const int h = fz_pixmap_height(ctx, rgb);
          maskGray = resampleMask(ctx, maskPix, w, h);
          combined = fz_new_pixmap_from_color_and_mask(ctx, rgb, maskGray);
          out = combined;
        }
      }
      result = fz_new_buffer_from_pixmap_as_png(ctx, out, fz_default_color_params);
    }
  }
  fz_always(ctx) {
    fz_drop_pixmap(ctx, combined);
    fz_drop_pixmap(ctx, maskGray);
    fz_drop_pixmap(ctx, maskPix);
    fz_drop_pixmap(ctx, rgb);
    fz_drop_pixmap(ctx, pix);
  }
  fz_catch(ctx) {
    fz_drop_buffer(ctx, result);
    result = nullptr;
  }
  return result;
}

}  // namespace

std::vector<std::uint8_t> encodeImage(fz_context* ctx, fz_image* image) {
  fz_buffer* buffer = encodeC(ctx, image);
  if (buffer == nullptr) return {};
  unsigned char* data = nullptr;
  const std::size_t size = fz_buffer_storage(ctx, buffer, &data);
  std::vector<std::uint8_t> bytes;
  try {
    bytes.assign(data, data + size);
  } catch (...) {
    bytes.clear();
  }
  fz_drop_buffer(ctx, buffer);
  return bytes;
}

}  // namespace folium
