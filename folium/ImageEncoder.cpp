// Three ways out, cheapest first:
//  1. a plain JPEG stream passes unchanged;
//  2. stencils and plain 1/8-bit grey or RGB images (8-bit ones with a plain soft mask of their
//     size too, JPEGs among them) go from the stored stream's decoded rows straight into PNG rows
//     of the same depth, so a 100-megapixel bitonal scan never becomes a 100-megabyte pixmap; a
//     bitonal one the caller asks to shrink becomes 8-bit grey (or grey+alpha) averaged over
//     square blocks (a Group 4 one from its colour changes alone);
//  3. anything else (or a fast path that meets a short or damaged stream) is decoded by MuPDF
//     into a pixmap, as MuPDF paints it, and written row by row: grey stays grey, other colour
//     spaces become RGB, a soft mask or stencil becomes the alpha channel.
// The MuPDF calls live in small C-style helpers: inside fz_try only C calls and fz_var'd locals,
// so a longjmp never crosses a C++ object with a destructor.
#include "folium/ImageEncoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>

#include "folium/FzPtr.h"
#include "folium/fax/G4Reader.h"
#include "folium/png/PngWriter.h"

namespace folium {
namespace {

using png::ColourType;
using png::ImageHeader;

// ---------------------------------------------------------------------------------------------
// MuPDF calls. None of them lets an error escape; failure is a null or an error flag.

bool isPlainJpeg(fz_context* ctx, fz_image* image, fz_compressed_buffer* stored) {
  if (stored == nullptr || stored->params.type != FZ_IMAGE_JPEG) return false;
  if (image->mask != nullptr || image->imagemask || image->use_decode || image->use_colorkey) {
    return false;
  }
  if (stored->params.u.jpeg.color_transform != -1) return false;
  return image->colorspace != nullptr && (fz_colorspace_is_rgb(ctx, image->colorspace) ||
                                          fz_colorspace_is_gray(ctx, image->colorspace));
}

// The stream of decoded, still packed samples MuPDF itself reads when it decodes this image
// (no subsampling). Null on failure.
fz_stream* openSamples(fz_context* ctx, fz_compressed_buffer* stored) {
  fz_stream* stm = nullptr;
  fz_var(stm);
  fz_try(ctx) {
    int l2factor = 0;
    stm = fz_open_image_decomp_stream_from_buffer(ctx, stored, &l2factor);
    if (l2factor != 0) {
      fz_drop_stream(ctx, stm);
      stm = nullptr;
    }
  }
  fz_catch(ctx) { stm = nullptr; }
  return stm;
}

// Fills `size` bytes; false if the stream ends early or fails (MuPDF's decoders report damage by
// ending the stream, with a warning).
bool readSamples(fz_context* ctx, fz_stream* stm, unsigned char* dst, std::size_t size) {
  std::size_t got = 0;
  fz_var(got);
  fz_try(ctx) { got = fz_read(ctx, stm, dst, size); }
  fz_catch(ctx) { got = 0; }
  return got == size;
}

fz_pixmap* decodePixmap(fz_context* ctx, fz_image* image) {
  fz_pixmap* pix = nullptr;
  fz_var(pix);
  fz_try(ctx) { pix = fz_get_pixmap_from_image(ctx, image, nullptr, nullptr, nullptr, nullptr); }
  fz_catch(ctx) { pix = nullptr; }
  return pix;
}

bool keepsItsColourSpace(fz_context* ctx, fz_pixmap* pix) {
  fz_colorspace* cs = fz_pixmap_colorspace(ctx, pix);
  if (cs == nullptr || fz_pixmap_spots(ctx, pix) != 0) return false;
  const enum fz_colorspace_type type = fz_colorspace_type(ctx, cs);
  return type == FZ_COLORSPACE_GRAY || type == FZ_COLORSPACE_RGB;
}

// A new reference: the pixmap itself when grey or RGB, else an RGB copy (alpha kept).
fz_pixmap* toGreyOrRgb(fz_context* ctx, fz_pixmap* pix) {
  if (keepsItsColourSpace(ctx, pix)) return fz_keep_pixmap(ctx, pix);
  fz_pixmap* rgb = nullptr;
  fz_var(rgb);
  fz_try(ctx) {
    rgb = fz_convert_pixmap(ctx, pix, fz_device_rgb(ctx), nullptr, nullptr, fz_default_color_params,
                            fz_pixmap_alpha(ctx, pix));
  }
  fz_catch(ctx) { rgb = nullptr; }
  return rgb;
}

// ---------------------------------------------------------------------------------------------
// Stored rows straight to PNG.

struct RowPlan {
  ImageHeader header;
  bool invert = false;  // flip every bit (a stencil whose /Decode is [1 0])
  // The rows of a soft mask of the same size, 8-bit: the PNG's alpha channel. Null for none.
  fz_compressed_buffer* alpha = nullptr;
};

// A JPEG comes here only when it cannot pass unchanged (a soft mask, a colour transform): its
// decoded scanlines stream into the PNG, so a page-sized photo never becomes a pixmap (whose
// first touch alone cost more than the decoding).
bool decodesToPackedRows(int type) {
  switch (type) {
    case FZ_IMAGE_JPEG:
    case FZ_IMAGE_RAW:
    case FZ_IMAGE_FAX:
    case FZ_IMAGE_FLATE:
    case FZ_IMAGE_LZW:
    case FZ_IMAGE_RLD:
    case FZ_IMAGE_JBIG2: return true;
    default: return false;
  }
}

bool storedAsRows(fz_image* image, fz_compressed_buffer* stored) {
  return stored != nullptr && stored->buffer != nullptr &&
         decodesToPackedRows(stored->params.type) && image->w > 0 && image->h > 0 &&
         !image->use_colorkey && !image->decoded && !image->scalable;
}

// The stored rows of a soft mask when they are its alpha values as they stand: 8 bits, one
// channel, no /Decode, the image's own size (else MuPDF's pixmap and resampling decide).
fz_compressed_buffer* plainSoftMask(fz_context* ctx, fz_image* image) {
  fz_image* mask = image->mask;
  if (mask == nullptr || mask->imagemask || mask->mask != nullptr || mask->use_decode) {
    return nullptr;
  }
  if (mask->w != image->w || mask->h != image->h || mask->bpc != 8 || mask->n != 1) return nullptr;
  if (mask->colorspace != nullptr &&
      fz_colorspace_type(ctx, mask->colorspace) != FZ_COLORSPACE_GRAY) {
    return nullptr;
  }
  fz_compressed_buffer* stored = fz_compressed_image_buffer(ctx, mask);
  return storedAsRows(mask, stored) ? stored : nullptr;
}

// Whether the stored rows are already the pixels MuPDF would paint, and as what PNG. Anything
// MuPDF changes while decoding (colour key, /Matte, indexed colours, a non-default /Decode other
// than a stencil's [1 0], a soft mask of its own size or depth, other depths or colour spaces)
// is left to the pixmap path.
std::optional<RowPlan> planRows(fz_context* ctx, fz_image* image, fz_compressed_buffer* stored) {
  if (!storedAsRows(image, stored)) return std::nullopt;
  fz_compressed_buffer* alpha = nullptr;
  if (image->mask != nullptr) {
    alpha = plainSoftMask(ctx, image);
    if (alpha == nullptr || image->imagemask || image->bpc != 8) return std::nullopt;
  }
  RowPlan plan;
  plan.header.width = static_cast<std::uint32_t>(image->w);
  plan.header.height = static_cast<std::uint32_t>(image->h);
  if (image->imagemask) {
    // A stencil paints where its sample is 0 (default /Decode [0 1]) or 1 ([1 0]). As a 1-bit
    // grey PNG, sample 0 is black and sample 1 (white) is made transparent by tRNS, so the
    // default stencil's rows pass as they are and [1 0] rows are inverted.
    if (image->bpc != 1 || image->n != 1 || image->colorspace != nullptr) return std::nullopt;
    if (image->use_decode) {
      if (image->decode[0] != 1 || image->decode[1] != 0) return std::nullopt;
      plan.invert = true;
    }
    plan.header.bitDepth = 1;
    plan.header.colourType = ColourType::Grey;
    plan.header.transparentGrey = 1;
    return plan;
  }
  if (image->use_decode || image->colorspace == nullptr) return std::nullopt;
  if (image->bpc != 1 && image->bpc != 8) return std::nullopt;
  const enum fz_colorspace_type type = fz_colorspace_type(ctx, image->colorspace);
  if (type == FZ_COLORSPACE_GRAY && image->n == 1) {
    plan.header.colourType = alpha != nullptr ? ColourType::GreyAlpha : ColourType::Grey;
  } else if (type == FZ_COLORSPACE_RGB && image->n == 3 && image->bpc == 8) {
    plan.header.colourType = alpha != nullptr ? ColourType::Rgba : ColourType::Rgb;
  } else {
    return std::nullopt;
  }
  plan.header.bitDepth = image->bpc;
  plan.alpha = alpha;
  return plan;
}

// Empty when the stream is short or damaged, so the caller can let MuPDF decode (and pad) it.
std::vector<std::uint8_t> encodeRows(fz_context* ctx, fz_compressed_buffer* stored,
                                     const RowPlan& plan) {
  const std::size_t rowBytes = png::rowBytes(plan.header);
  if (rowBytes == 0) return {};
  const std::size_t width = plan.header.width;
  // With a soft mask, the stored rows hold the colours only; the PNG row interleaves the alpha.
  const std::size_t colours = plan.alpha != nullptr ? rowBytes / width - 1 : 0;
  const std::size_t sourceBytes = plan.alpha != nullptr ? width * colours : rowBytes;
  const FzStream stm(ctx, openSamples(ctx, stored));
  if (!stm) return {};
  FzStream alphaStm;
  if (plan.alpha != nullptr) {
    alphaStm = FzStream(ctx, openSamples(ctx, plan.alpha));
    if (!alphaStm) return {};
  }
  std::vector<std::uint8_t> out;
  try {
    png::PngWriter writer;
    bool ok = writer.begin(plan.header, png::defaultCompression(plan.header));
    // Read in slices of about 256 KB: few calls into the decoder, little memory.
    const std::size_t sliceRows = std::max<std::size_t>(1, (256 * 1024) / rowBytes);
    std::vector<std::uint8_t> slice;
    std::vector<std::uint8_t> alphaSlice;
    std::vector<std::uint8_t> row(alphaStm ? rowBytes : 0);
    std::uint32_t y = 0;
    while (ok && y < plan.header.height) {
      const std::size_t rows = std::min<std::size_t>(sliceRows, plan.header.height - y);
      slice.resize(rows * sourceBytes);
      ok = readSamples(ctx, stm.get(), slice.data(), slice.size());
      if (ok && alphaStm) {
        alphaSlice.resize(rows * width);
        ok = readSamples(ctx, alphaStm.get(), alphaSlice.data(), alphaSlice.size());
      }
      if (!ok) break;
      if (plan.invert) {
        for (std::uint8_t& b : slice) b = static_cast<std::uint8_t>(~b);
      }
      for (std::size_t r = 0; r < rows && ok; ++r) {
        const std::uint8_t* src = slice.data() + r * sourceBytes;
        if (!alphaStm) {
          ok = writer.writeRow(src);
          continue;
        }
        const std::uint8_t* a = alphaSlice.data() + r * width;
        std::uint8_t* d = row.data();
        for (std::size_t x = 0; x < width; ++x) {
          for (std::size_t k = 0; k < colours; ++k) *d++ = *src++;
          *d++ = a[x];
        }
        ok = writer.writeRow(row.data());
      }
      y += static_cast<std::uint32_t>(rows);
    }
    if (ok && writer.finish()) out = writer.take();
  } catch (...) {
    out.clear();
  }
  return out;
}

// Adds to ones[x] the 1-bit samples set in columns x * factor .. x * factor + factor - 1 of `row`
// (fewer in the last group), for every group of a row `width` samples wide. The row is read 8
// bytes at a time, so it must be followed by 8 readable bytes. Built twice, and chosen when the
// program loads: without the processor's population count instruction the compiler counts bits
// in a loop, which made this the costliest step of a scan. Windows executables have no load-time
// choice (ifunc): there it is built once, for the processor the compiler assumes.
#ifdef __ELF__
#define FOLIUM_POPCNT_CLONES __attribute__((target_clones("popcnt", "default")))
#else
#define FOLIUM_POPCNT_CLONES
#endif
FOLIUM_POPCNT_CLONES void addOnes(const std::uint8_t* row, std::size_t width, std::size_t factor,
                                  std::uint32_t* ones) {
  for (std::size_t first = 0, x = 0; first < width; first += factor, ++x) {
    const std::size_t count = std::min(factor, width - first);
    std::uint64_t word = 0;
    std::memcpy(&word, row + first / 8, sizeof word);
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
    word <<= first % 8;
    ones[x] += static_cast<std::uint32_t>(__builtin_popcountll(word >> (64 - count)));
  }
}

// 1-bit rows shrunk `factor` times each way: each block of factor x factor samples (fewer at the
// right and bottom edges) becomes one 8-bit sample, its share of ones (grey) or, for a stencil,
// its share of painted samples (alpha over black), as MuPDF's own subsampling averages them.
// `countOnes(n, ones)` adds to ones[x] the 1 samples of block x in the next n rows; false ends
// with nothing written.
template <typename CountOnes>
std::vector<std::uint8_t> encodeBlockRows(const RowPlan& plan, int factor, CountOnes&& countOnes) {
  const std::size_t width = plan.header.width;
  const std::size_t height = plan.header.height;
  const auto f = static_cast<std::size_t>(factor);
  ImageHeader header;
  header.width = static_cast<std::uint32_t>((width + f - 1) / f);
  header.height = static_cast<std::uint32_t>((height + f - 1) / f);
  const bool stencil = plan.header.transparentGrey >= 0;
  header.colourType = stencil ? ColourType::GreyAlpha : ColourType::Grey;
  const std::size_t outWidth = header.width;
  std::vector<std::uint8_t> out;
  try {
    png::PngWriter writer;
    bool ok = writer.begin(header, png::defaultCompression(header));
    std::vector<std::uint32_t> ones(outWidth);
    std::vector<std::uint8_t> line(outWidth * (stencil ? 2 : 1), 0);
    // The value of every count in a whole block: a division per block was a tenth of a scan.
    std::vector<std::uint8_t> levels;
    std::size_t levelsOf = 0;
    for (std::size_t y = 0; ok && y < height; y += f) {
      const std::size_t n = std::min(f, height - y);
      std::fill(ones.begin(), ones.end(), 0);
      ok = countOnes(n, ones.data());
      if (!ok) break;
      const std::size_t whole = n * f;
      if (levelsOf != whole) {
        levels.resize(whole + 1);
        for (std::size_t c = 0; c <= whole; ++c) {
          levels[c] = static_cast<std::uint8_t>((c * 255 + whole / 2) / whole);
        }
        levelsOf = whole;
      }
      for (std::size_t x = 0; x < outWidth; ++x) {
        const std::size_t samples = n * std::min(f, width - x * f);
        // A stencil paints its 0 samples, or its 1 samples with /Decode [1 0].
        const std::size_t counted = stencil && !plan.invert ? samples - ones[x] : ones[x];
        const auto value = samples == whole
                               ? levels[counted]
                               : static_cast<std::uint8_t>((counted * 255 + samples / 2) / samples);
        if (stencil) {
          line[2 * x + 1] = value;  // grey stays 0: black, as opaque as the block is painted
        } else {
          line[x] = value;
        }
      }
      ok = writer.writeRow(line.data());
    }
    if (ok && writer.finish()) out = writer.take();
  } catch (...) {
    out.clear();
  }
  return out;
}

// The block rows from the packed rows MuPDF decodes.
std::vector<std::uint8_t> encodeShrunkBits(fz_context* ctx, fz_compressed_buffer* stored,
                                           const RowPlan& plan, int factor) {
  const std::size_t width = plan.header.width;
  const std::size_t sourceBytes = (width + 7) / 8;
  const auto f = static_cast<std::size_t>(factor);
  const FzStream stm(ctx, openSamples(ctx, stored));
  if (!stm) return {};
  std::vector<std::uint8_t> rows(f * sourceBytes + sizeof(std::uint64_t), 0);
  return encodeBlockRows(plan, factor, [&](std::size_t n, std::uint32_t* ones) {
    if (!readSamples(ctx, stm.get(), rows.data(), n * sourceBytes)) return false;
    for (std::size_t r = 0; r < n; ++r) addOnes(rows.data() + r * sourceBytes, width, f, ones);
    return true;
  });
}

// The block rows of a Group 4 fax image from its colour changes, without unpacking a pixel: a
// scan has far fewer colour changes than pixels, so a large scan's Word page takes about half the
// CPU time of decoding it. Empty when the stream is not plain Group 4 of the image's size or the
// reader gives up on it.
std::vector<std::uint8_t> encodeShrunkFax(fz_context* ctx, fz_compressed_buffer* stored,
                                          const RowPlan& plan, int factor) {
  const auto& fax = stored->params.u.fax;
  const std::size_t width = plan.header.width;
  if (stored->params.type != FZ_IMAGE_FAX || fax.k >= 0 || fax.encoded_byte_align != 0 ||
      fax.columns <= 0 || static_cast<std::size_t>(fax.columns) != width ||
      (fax.rows > 0 && static_cast<std::uint32_t>(fax.rows) < plan.header.height)) {
    return {};
  }
  unsigned char* data = nullptr;
  const std::size_t size = fz_buffer_storage(ctx, stored->buffer, &data);
  fax::G4Reader reader({data, size}, static_cast<std::uint32_t>(width));
  const auto f = static_cast<std::size_t>(factor);
  const std::size_t blocks = (width + f - 1) / f;
  std::vector<std::uint32_t> black(blocks);
  std::vector<std::int32_t> spans(blocks + 1);  // + at the first whole block of a run, - after
  return encodeBlockRows(plan, factor, [&](std::size_t n, std::uint32_t* ones) {
    std::fill(black.begin(), black.end(), 0);
    std::fill(spans.begin(), spans.end(), 0);
    for (std::size_t r = 0; r < n; ++r) {
      const std::vector<std::uint32_t>* changes = reader.nextRow();
      if (changes == nullptr) return false;
      // Black runs from each even change to the next, the last one to the row's end.
      for (std::size_t k = 0; k < changes->size(); k += 2) {
        const std::size_t from = (*changes)[k];
        const std::size_t to = k + 1 < changes->size() ? (*changes)[k + 1] : width;
        const std::size_t first = from / f;
        const std::size_t last = (to - 1) / f;
        if (first == last) {
          black[first] += static_cast<std::uint32_t>(to - from);
          continue;
        }
        black[first] += static_cast<std::uint32_t>((first + 1) * f - from);
        black[last] += static_cast<std::uint32_t>(to - last * f);
        ++spans[first + 1];
        --spans[last];
      }
    }
    std::int64_t whole = 0;  // rows of this block row that cover block x wholly
    for (std::size_t x = 0; x < blocks; ++x) {
      whole += spans[x];
      const std::size_t painted = black[x] + static_cast<std::size_t>(whole) * f;
      // MuPDF's decoder gives black as 1 only with /BlackIs1 true.
      ones[x] += static_cast<std::uint32_t>(
          fax.black_is_1 ? painted : n * std::min(f, width - x * f) - painted);
    }
    return true;
  });
}

// ---------------------------------------------------------------------------------------------
// Decoded pixmap to PNG.

// Nearest-neighbour sample of a one-channel soft mask for row y of a w x h image (a soft mask
// may have its own size).
void maskRow(fz_context* ctx, fz_pixmap* mask, int w, int h, int y, std::uint8_t* dst) {
  const unsigned char* src = fz_pixmap_samples(ctx, mask);
  const std::ptrdiff_t stride = fz_pixmap_stride(ctx, mask);
  const int n = fz_pixmap_components(ctx, mask);
  const int sw = fz_pixmap_width(ctx, mask);
  const int sh = fz_pixmap_height(ctx, mask);
  const unsigned char* row = src + static_cast<std::ptrdiff_t>(y) * sh / h * stride;
  for (int x = 0; x < w; ++x) dst[x] = row[static_cast<std::ptrdiff_t>(x) * sw / w * n];
}

// `pix` is grey or RGB, with or without alpha (premultiplied, as MuPDF keeps it), or alpha only
// (a stencil: black where it paints). `mask` is an optional soft mask giving the alpha. A pixmap
// with both is one whose soft mask has a /Matte colour: MuPDF has already taken the matte out
// and left its own alpha opaque, so the soft mask decides.
std::vector<std::uint8_t> encodePixmap(fz_context* ctx, fz_pixmap* pix, fz_pixmap* mask) {
  const int w = fz_pixmap_width(ctx, pix);
  const int h = fz_pixmap_height(ctx, pix);
  const int n = fz_pixmap_components(ctx, pix);
  const bool alpha = fz_pixmap_alpha(ctx, pix) != 0;
  const bool stencil = fz_pixmap_colorspace(ctx, pix) == nullptr;
  const int colours = stencil ? 0 : n - (alpha ? 1 : 0);
  if (w <= 0 || h <= 0 || (colours != 0 && colours != 1 && colours != 3)) return {};
  if (stencil && n != 1) return {};
  if (mask != nullptr && (stencil || fz_pixmap_components(ctx, mask) < 1)) mask = nullptr;

  ImageHeader header;
  header.width = static_cast<std::uint32_t>(w);
  header.height = static_cast<std::uint32_t>(h);
  const bool withAlpha = stencil || alpha || mask != nullptr;
  if (colours == 3) {
    header.colourType = withAlpha ? ColourType::Rgba : ColourType::Rgb;
  } else {
    header.colourType = withAlpha ? ColourType::GreyAlpha : ColourType::Grey;
  }
  const int outN = (colours == 3 ? 3 : 1) + (withAlpha ? 1 : 0);
  const unsigned char* samples = fz_pixmap_samples(ctx, pix);
  const std::ptrdiff_t stride = fz_pixmap_stride(ctx, pix);

  png::PngWriter writer;
  bool ok = writer.begin(header, png::defaultCompression(header));
  std::vector<std::uint8_t> row;
  std::vector<std::uint8_t> maskLine;
  if (withAlpha) row.resize(static_cast<std::size_t>(w) * outN);
  if (mask != nullptr) maskLine.resize(static_cast<std::size_t>(w));
  for (int y = 0; y < h && ok; ++y) {
    const unsigned char* s = samples + y * stride;
    if (!withAlpha) {
      ok = writer.writeRow(s);
      continue;
    }
    std::uint8_t* d = row.data();
    if (stencil) {
      for (int x = 0; x < w; ++x) {
        d[2 * x] = 0;
        d[2 * x + 1] = s[x];
      }
    } else if (mask != nullptr) {
      maskRow(ctx, mask, w, h, y, maskLine.data());
      for (int x = 0; x < w; ++x) {
        for (int k = 0; k < colours; ++k) *d++ = s[k];
        *d++ = maskLine[x];
        s += n;
      }
    } else {
      // Undo MuPDF's premultiplied alpha the way its own PNG writer does.
      for (int x = 0; x < w; ++x) {
        const int a = s[n - 1];
        const int inverse = a != 0 ? 256 * 255 / a : 0;
        for (int k = 0; k < colours; ++k)
          *d++ = static_cast<std::uint8_t>((s[k] * inverse + 128) >> 8);
        *d++ = static_cast<std::uint8_t>(a);
        s += n;
      }
    }
    ok = writer.writeRow(row.data());
  }
  if (!ok || !writer.finish()) return {};
  return writer.take();
}

std::vector<std::uint8_t> encodeDecoded(fz_context* ctx, fz_image* image) {
  const FzPixmap pix(ctx, decodePixmap(ctx, image));
  if (!pix) return {};
  FzPixmap out;
  FzPixmap mask;
  std::vector<std::uint8_t> bytes;
  if (fz_pixmap_colorspace(ctx, pix.get()) == nullptr) {
    out = FzPixmap(ctx, fz_keep_pixmap(ctx, pix.get()));
  } else {
    out = FzPixmap(ctx, toGreyOrRgb(ctx, pix.get()));
    if (out && image->mask != nullptr) {
      mask = FzPixmap(ctx, decodePixmap(ctx, image->mask));
      // A soft mask that cannot be read must not leave a bare picture.
      if (!mask) out.reset();
    }
  }
  if (out) {
    try {
      bytes = encodePixmap(ctx, out.get(), mask.get());
    } catch (...) {
      bytes.clear();
    }
  }
  return bytes;
}

}  // namespace

EncodedImage encodeImage(fz_context* ctx, fz_image* image, int shrink) {
  EncodedImage encoded;
  if (image == nullptr) return encoded;
  encoded.width = image->w;
  encoded.height = image->h;
  try {
    fz_compressed_buffer* stored = fz_compressed_image_buffer(ctx, image);
    if (isPlainJpeg(ctx, image, stored)) {
      const fz_buffer* buffer = stored->buffer;
      unsigned char* data = nullptr;
      const std::size_t size = fz_buffer_storage(ctx, const_cast<fz_buffer*>(buffer), &data);
      encoded.bytes.assign(data, data + size);
      return encoded;
    }
    if (const std::optional<RowPlan> plan = planRows(ctx, image, stored)) {
      if (shrink > 1 && shrink <= kMaxShrink && plan->header.bitDepth == 1) {
        encoded.bytes = encodeShrunkFax(ctx, stored, *plan, shrink);
        if (encoded.bytes.empty()) encoded.bytes = encodeShrunkBits(ctx, stored, *plan, shrink);
        if (!encoded.bytes.empty()) {
          encoded.width = (image->w + shrink - 1) / shrink;
          encoded.height = (image->h + shrink - 1) / shrink;
          return encoded;
        }
      }
      encoded.bytes = encodeRows(ctx, stored, *plan);
      if (!encoded.bytes.empty()) return encoded;
    }
    encoded.bytes = encodeDecoded(ctx, image);
  } catch (...) {
    encoded.bytes.clear();
  }
  return encoded;
}

}  // namespace folium
